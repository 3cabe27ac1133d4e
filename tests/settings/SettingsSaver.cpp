// A program that saves settings as the window does, for the kill and swap test of the store:
//   settings_saver PROGRAM LETTER COUNT
// takes PROGRAM as its own path (the settings file is PROGRAM.INI, the section PROGRAM's name)
// and sets Key0 ... Key<COUNT-1> one after the other, each a save of its own, to 200 LETTERs.
#include <cstdlib>
#include <string>

#include "settings/SettingsStore.h"
#include "settings/SettingsTesting.h"

int main(int argc, char** argv) {
    if (argc != 4 || argv[2][0] == '\0') return 2;
    kagiroku::OverrideProgramPath(argv[1]);
    std::string file, section;
    kagiroku::ResolveSettingsFile(file);
    kagiroku::ResolveSettingsSection(section);
    const std::string value(200, argv[2][0]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i)
        kagiroku::WriteSettingText(file, section, "Key" + std::to_string(i), value);
    return 0;
}
