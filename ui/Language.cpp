// The window's language in the settings file.
#include "ui/Language.h"

#include "settings/SettingsStore.h"

namespace kagiroku {

// Stored values compare exactly, so "EN" counts as no choice: with an existing file it gives
// Japanese, and with none an English system gives English.
Language ChooseLanguage(bool settingsFileExists, const std::string& storedValue, bool systemIsJapanese) {
    if (storedValue == JapaneseValue) return Language::Japanese;
    if (storedValue == EnglishValue) return Language::English;
    if (settingsFileExists) return Language::Japanese;
    return systemIsJapanese ? Language::Japanese : Language::English;
}

Language LoadLanguage(bool systemIsJapanese) {
    std::string file, section;
    const bool exists = ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    // Without a settings file nothing is read and stored stays empty, which leaves the choice to
    // the system's language.
    const std::string stored = exists ? ReadSettingText(file, section, LanguageKey, "") : std::string();
    return ChooseLanguage(exists, stored, systemIsJapanese);
}

void SaveLanguage(Language language) {
    std::string file, section;
    // The result is ignored, so the write goes to the resolved path whether or not the file exists
    // yet.
    ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    WriteSettingText(file, section, LanguageKey, language == Language::English ? EnglishValue : JapaneseValue);
}

}  // namespace kagiroku
