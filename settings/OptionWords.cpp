// The option words: loaded from and saved to the program's section of the settings file.
#include "settings/OptionWords.h"

#include <cstdio>
#include <string>

#include "settings/SettingsStore.h"

namespace kagiroku {
namespace {

// Formats an 8-bit flag set as "0x" and two upper-case hex digits, for example 37 becomes "0x25";
// the six characters and the ending zero fit the 8-byte buffer.
std::string FlagText(uint8_t flags) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", flags);
    return text;
}

}  // namespace

void LoadFlags(OptionWords& words) {
    std::string file, section;
    if (!ResolveSettingsFile(file)) return;
    ResolveSettingsSection(section);
    // Each word's current value is the default passed to the reader, so a missing key leaves that
    // word unchanged.
    for (OptionWord& word : words.Table)
        word.Value = static_cast<uint16_t>(ReadSettingInt(file, section, word.Key, word.Value));
    // Only the low byte reaches the working copies: a stored 0x1FF gives 0xFF.
    words.CheckBoxFlags = static_cast<uint8_t>(words.Table[ChkBFlg].Value);
    words.PasswordFlags = static_cast<uint8_t>(words.Table[MkpwFlg].Value);
}

void SaveFlags(const OptionWords& words) {
    std::string file, section;
    ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    WriteSettingText(file, section, words.Table[ChkBFlg].Key, FlagText(words.CheckBoxFlags));
    WriteSettingText(file, section, words.Table[MkpwFlg].Key, FlagText(words.PasswordFlags));
    // MkpwNum has no working copy, so it is written from the table, in decimal.
    WriteSettingText(file, section, words.Table[MkpwNum].Key, std::to_string(words.Value(MkpwNum)));
}

}  // namespace kagiroku
