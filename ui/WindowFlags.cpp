// WindowFlags: the option words, with the new format on at a first start.
#include "ui/WindowFlags.h"

#include <string>

#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"

namespace kagiroku {

void LoadWindowFlags()
{
    std::string file;
    const bool firstStart = !ResolveSettingsFile(file);
    LoadFlags();
    if (firstStart) CheckBoxFlags |= NewFormatFlag;
}

}  // namespace kagiroku
