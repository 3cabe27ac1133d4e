// The workflow over the test doubles, in a fresh folder of real files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"
#include "UiTestDoubles.h"
#include "ui/Workflow.h"

namespace kagiroku::test {

class WorkflowTest : public ::testing::Test {
public:
    // scrypt's smallest cost, so that format-2 runs take milliseconds.
    static constexpr int FastKdfCost = 10;

protected:
    WorkflowTest() : wf(w, boxes, dialog, progress, explorer) { wf.SetKdfCost(FastKdfCost); }
    // The work of every run was kept off the test's thread: it never touched
    // the window or the message boxes.
    void TearDown() override;

    // Writes a file in the folder and returns its full name.
    std::string File(const std::string& name, const std::string& bytes);
    // A plain (or, with a stub file, executable) container of source under password.
    std::string Container(const std::string& source, const std::string& output, const std::string& password,
                          const std::string& stub = "");
    // A container of a fresh file "name" holding bytes, written as output.
    std::string ContainerOf(const std::string& name, const std::string& bytes, const std::string& output,
                            const std::string& password);
    // Sets up the encrypt tab: source, output, password.
    void Encrypt(const std::string& source, const std::string& output, const std::string& pw);
    // Sets up the decrypt tab: container, password.
    void Decrypt(const std::string& container, const std::string& pw);
    // The one box shown so far (fails unless exactly one was shown).
    BoxCall OnlyBox() const;

    TempFolder dir;
    FakeWindow w;
    RecordingBoxes boxes;
    FakeDialog dialog;
    FakeProgress progress;
    FakeExplorer explorer;
    Workflow wf;
};

// Size of a plain container: 19 + name bytes + body bytes.
int32_t PlainContainerSize(const std::string& storedName, std::size_t bodyBytes);

}  // namespace kagiroku::test
