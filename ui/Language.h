// Which language the window speaks: chosen at start from the settings file
// and the user's system, kept in the settings file under a key of its own.
#pragma once

#include <string>

#include "ui/Texts.h"

namespace kagiroku {

// The settings key (in the program's section) and its two values.
inline constexpr const char* LanguageKey = "Language";
inline constexpr const char* JapaneseValue = "ja";
inline constexpr const char* EnglishValue = "en";

// The choice: a stored value wins; a settings file without one was written by
// a version that spoke only Japanese, so it stays Japanese; a first start (no
// settings file) follows the user's interface language.
Language ChooseLanguage(bool settingsFileExists, const std::string& storedValue, bool systemIsJapanese);

// Reads the settings file and chooses as above.
Language LoadLanguage(bool systemIsJapanese);
// Writes the key alone; every other key stays as it is.
void SaveLanguage(Language language);

}  // namespace kagiroku
