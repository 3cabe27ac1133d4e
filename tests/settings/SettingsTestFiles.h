// A fresh folder per test and the settings file's text, the same in the Windows and Linux builds.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"
#include "tests/support/TestSupport.h"

namespace kagiroku {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A name in this test's folder.
    std::string Path(const std::string& name) const;
    // The file's text: UTF-16 after a byte-order mark (Windows keeps the
    // settings file so) comes back as UTF-8, anything else as it is.
    static std::string ReadBytes(const std::string& path);
    // The file's lines, blanks trimmed at both ends, blank lines left out.
    static std::vector<std::string> Lines(const std::string& path);
    // The section headers of the file, in order.
    static std::vector<std::string> Headers(const std::string& path);

    test::TempFolder folder_{"settings"};
    // The folder without its trailing separator.
    const std::string dir_ = folder_.Path().substr(0, folder_.Path().size() - 1);
    // The settings file most tests use.
    std::string ini_;
};

// Joins lines with CRLF, the Windows profile format.
std::string IniText(const std::vector<std::string>& lines);

// True when every line of wanted occurs in lines, in the same order.
bool KeepsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);

}  // namespace kagiroku
