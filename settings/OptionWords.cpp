// The option words: loaded from and saved to the program's section of the settings file.
#include "settings/OptionWords.h"

#include <cstdio>
#include <string>

#include "settings/SettingsStore.h"

namespace kagiroku {
namespace {

constexpr std::array<OptionWord, OptionWordCount> DefaultOptionWords = {{
    {"ChkBFlg", 1},
    {"MkpwFlg", 2},
    {"MkpwNum", 8},
    {"HntPaus", 500},
    {"HHdPaus", 5000},
    {"HStPaus", 500},
}};

std::string FlagText(uint8_t flags) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", flags);
  return text;
}

}  // namespace

std::array<OptionWord, OptionWordCount> OptionWordTable = DefaultOptionWords;
uint8_t CheckBoxFlags = 0;
uint8_t PasswordFlags = 0;

void LoadFlags() {
  std::string file, section;
  if (!ResolveSettingsFile(file)) return;
  ResolveSettingsSection(section);
  for (OptionWord& word : OptionWordTable)
    word.Value = static_cast<uint16_t>(ReadSettingInt(file, section, word.Key, word.Value));
  CheckBoxFlags = static_cast<uint8_t>(OptionWordTable[ChkBFlg].Value);
  PasswordFlags = static_cast<uint8_t>(OptionWordTable[MkpwFlg].Value);
}

void SaveFlags() {
  std::string file, section;
  ResolveSettingsFile(file);
  ResolveSettingsSection(section);
  WriteSettingText(file, section, OptionWordTable[ChkBFlg].Key, FlagText(CheckBoxFlags));
  WriteSettingText(file, section, OptionWordTable[MkpwFlg].Key, FlagText(PasswordFlags));
  WriteSettingText(file, section, OptionWordTable[MkpwNum].Key,
                   std::to_string(OptionWordTable[MkpwNum].Value));
}

void ResetOptionWords() {
  OptionWordTable = DefaultOptionWords;
  CheckBoxFlags = 0;
  PasswordFlags = 0;
}

}  // namespace kagiroku
