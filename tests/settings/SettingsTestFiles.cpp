// The fixture of the settings tests and the settings file's text.
#include "tests/settings/SettingsTestFiles.h"

#include <sstream>

#include "engine/text/WideText.h"
#include "settings/SettingsTesting.h"

namespace kagiroku {
namespace {

// CR is trimmed along with spaces and tabs because getline on CRLF text leaves the "\r"; "
// \tk=v\r" gives "k=v", and a line of blanks only gives "".
std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void SettingsFileTest::SetUp() {
    ini_ = Path("test.INI");
    // The override is cleared so that no test inherits another test's program path; TearDown
    // clears it again.
    OverrideProgramPath("");
}

void SettingsFileTest::TearDown() { OverrideProgramPath(""); }

std::string SettingsFileTest::Path(const std::string& name) const { return folder_ / name; }

std::string SettingsFileTest::ReadBytes(const std::string& path) {
    const std::string bytes = test::ReadFile(path);
    // Only text starting with the bytes FF FE is converted; shorter files and files without that
    // mark come back unchanged.
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return bytes;
    std::u16string text;
    // Each pair is read low byte first, so 0x41 0x00 gives 'A'; an odd last byte fails i + 1 <
    // size and is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return Utf16ToUtf8(text);
}

std::vector<std::string> SettingsFileTest::Lines(const std::string& path) {
    std::istringstream in(ReadBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!TrimBlanks(line).empty()) lines.push_back(TrimBlanks(line));
    return lines;
}

std::vector<std::string> SettingsFileTest::Headers(const std::string& path) {
    std::vector<std::string> headers;
    for (const std::string& line : Lines(path))
        if (line[0] == '[') headers.push_back(line);
    return headers;
}

std::string IniText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Each line can advance at most one step through wanted: lines {a, x, b} keep {a, b} but not {b,
// a}; an empty wanted is always kept.
bool KeepsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    std::size_t at = 0;
    for (const std::string& line : lines)
        if (at < wanted.size() && line == wanted[at]) ++at;
    return at == wanted.size();
}

}  // namespace kagiroku
