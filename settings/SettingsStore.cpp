// The settings store over the profile functions: names, single values, bounds and lists.
#include "settings/SettingsStore.h"

#include <string>

#include "engine/files/FileNames.h"
#include "settings/ProfilePlatform.h"
#include "settings/SettingsTesting.h"

namespace kagiroku {
namespace {

// Function-local static so the override exists before any caller needs it; an empty string means
// no override.
std::string& ProgramPathOverride() {
    static std::string path;
    return path;
}

std::string SettingsProgramPath() {
    const std::string& path = ProgramPathOverride();
    // Setting the override back to "" through OverrideProgramPath restores the real program path.
    return path.empty() ? ProgramPath() : path;
}

// Largest part of a bounds text after a "," that the reader looks at.
constexpr std::size_t BoundsFieldMax = 80;

// The text after the first ",", at most BoundsFieldMax bytes; "" when there is none.
std::string AfterComma(const std::string& text) {
    // Example: "10,20,300,400" gives "20,300,400", and "10," or "10" gives "", which ends
    // LoadBounds' parsing.
    std::size_t comma = text.find(',');
    return comma == std::string::npos ? std::string() : text.substr(comma + 1, BoundsFieldMax);
}

// An entry SaveList writes: not empty, and on one line (a name with a line
// break could add keys or sections of its own to the file).
bool ListEntryStorable(const std::string& entry) {
    return !entry.empty() && entry.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

void OverrideProgramPath(const std::string& programPath) { ProgramPathOverride() = programPath; }

bool ResolveSettingsFile(std::string& file) {
    // Resolved even when the file turns out to be missing, so writers can still create it at this
    // path.
    if (file.empty()) file = ChangeFileExt(SettingsProgramPath(), ".INI");
    return ProfileFileExists(file.c_str());
}

void ResolveSettingsSection(std::string& section) {
    if (section.empty()) section = ChangeFileExt(ExtractFileName(SettingsProgramPath()), "");
}

int32_t ReadSettingInt(const std::string& file, const std::string& section, const std::string& key,
                       int32_t defaultValue) {
    // The cast undoes the profile reader's unsigned wrap: "-5" comes back as 4294967291 and
    // becomes -5 again.
    return static_cast<int32_t>(ReadProfileInt(section.c_str(), key.c_str(), defaultValue, file.c_str()));
}

std::string ReadSettingText(const std::string& file, const std::string& section, const std::string& key,
                            const std::string& defaultText) {
    return ReadProfileString(section.c_str(), key.c_str(), defaultText.c_str(), SettingTextMax, file.c_str());
}

void WriteSettingText(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
    // The write's success is dropped; callers cannot tell a failed write from a good one.
    WriteProfileValue(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

void EraseSettingsSection(std::string file, std::string section) {
    ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    // A null key asks the profile layer to remove the whole section, and with a null value nothing
    // is created when the file is missing.
    WriteProfileValue(section.c_str(), nullptr, nullptr, file.c_str());
}

void LoadBounds(std::string file, std::string section, std::string key, Bounds& control) {
    if (!ResolveSettingsFile(file)) return;
    ResolveSettingsSection(section);
    if (key.empty()) key = "XYWH";
    std::string text = ReadSettingText(file, section, key, "");
    // An empty read (no key or an empty value) leaves every field of the control as it was.
    if (text.empty()) return;
    // Example: "10,20,300,400" sets left 10, top 20 and width 300, each field cut at the next
    // comma by AfterComma.
    control.SetLeft(ParseIntText(text));
    text = AfterComma(text);
    if (text.empty()) return;
    control.SetTop(ParseIntText(text));
    text = AfterComma(text);
    if (text.empty()) return;
    control.SetWidth(ParseIntText(text));
    // The fourth value, the height, is saved but never applied.
}

void SaveBounds(std::string file, std::string section, std::string key, const Bounds& control) {
    // The existence result is ignored because the write creates the file.
    ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    if (key.empty()) key = "XYWH";
    std::string text = std::to_string(control.Left()) + "," + std::to_string(control.Top()) + "," +
                       std::to_string(control.Width()) + "," + std::to_string(control.Height());
    WriteSettingText(file, section, key, text);
}

int32_t LoadList(std::string file, std::string section, const std::string& prefix, StringList& list) {
    // This check comes before Clear, so a missing file leaves the list untouched.
    if (!ResolveSettingsFile(file)) return 0;
    list.Clear();
    ResolveSettingsSection(section);
    // A count of zero or less reads nothing and returns an empty list.
    int32_t count = ReadSettingInt(file, section, prefix + ".Count", 999);
    int32_t added = 0;
    for (int32_t k = 1; k <= count; ++k) {
        std::string entry = ReadSettingText(file, section, prefix + std::to_string(k), "");
        // The first empty or missing entry ends the list even if the count says more.
        if (entry.empty()) break;
        list.Add(entry);
        ++added;
    }
    return added;
}

int32_t SaveList(std::string file, std::string section, const std::string& prefix, const StringList& list) {
    ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    // Clearing the section first removes numbered entries left over from an earlier, longer list.
    EraseSettingsSection(file, section);
    int32_t written = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        std::string entry = list.Item(i);
        if (!ListEntryStorable(entry)) continue;
        // Numbering follows written entries, so skipped ones leave no gap that would stop LoadList
        // early: ["a", "", "b"] becomes prefix1=a and prefix2=b.
        ++written;
        WriteSettingText(file, section, prefix + std::to_string(written), entry);
    }
    return written;
}

}  // namespace kagiroku
