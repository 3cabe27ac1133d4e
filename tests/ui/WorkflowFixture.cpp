// The workflow over the test doubles, in a fresh folder of real files.
#include "WorkflowFixture.h"

#include <cstdio>

#include "engine/format1/Container.h"
#include "engine/text/TextCodec.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku::test {

std::string WorkflowTest::File(const std::string& name, const std::string& bytes) {
    const std::string path = dir / name;
    WriteFile(path, bytes);
    return path;
}

std::string WorkflowTest::Container(const std::string& source, const std::string& output, const std::string& password,
                                    const std::string& stub) {
    // The body is an intermediate file in the test folder: it is encrypted first, then
    // WriteContainer combines it with the stub and the source's name, and finally it is removed so
    // only the output remains.
    const std::string body = dir / "make.~@@";
    // These are EXPECTs rather than ASSERTs, so a failed step is recorded but the output path is
    // still returned.
    EXPECT_GT(EncryptBody(source, body, password).size, 0);
    EXPECT_GT(WriteContainer(stub, body, output, source, password).size, 0);
    std::remove(body.c_str());
    return output;
}

std::string WorkflowTest::ContainerOf(const std::string& name, const std::string& bytes, const std::string& output,
                                      const std::string& password) {
    // The source file sits in its own TempFolder, apart from dir, before being handed to
    // Container.
    TempFolder source;
    const std::string file = source / name;
    WriteFile(file, bytes);
    return Container(file, output, password);
}

void WorkflowTest::Encrypt(const std::string& source, const std::string& output, const std::string& pw) {
    w.tab = Tab::Encrypt;
    w.SetText(Field::Source, source);
    w.SetText(Field::Output, output);
    w.SetText(Field::Password, pw);
}

void WorkflowTest::Decrypt(const std::string& container, const std::string& pw) {
    w.tab = Tab::Decrypt;
    w.SetText(Field::Container, container);
    w.SetText(Field::Password, pw);
}

void WorkflowTest::TearDown() {
    EXPECT_EQ(w.foreignCalls, 0) << "the window was used from the work's thread";
    EXPECT_EQ(boxes.foreignCalls, 0) << "a message box was shown from the work's thread";
}

BoxCall WorkflowTest::OnlyBox() const {
    EXPECT_EQ(boxes.calls.size(), 1u);
    // With no box shown this returns an empty BoxCall instead of reading an empty vector; with
    // several shown it returns the last.
    return boxes.calls.empty() ? BoxCall{} : boxes.calls.back();
}

int32_t PlainContainerSize(const std::string& storedName, std::size_t bodyBytes) {
    std::string cp932;
    ToContainerText(storedName, cp932);
    // The name is counted in bytes after ToContainerText converts it, e.g. a 5-byte converted name
    // and 100 body bytes give 19 + 5 + 100 = 124.
    return static_cast<int32_t>(19 + cp932.size() + bodyBytes);
}

}  // namespace kagiroku::test
