// The program's entries in Explorer, as the workflow sees them: on Windows the system's (ui/win32/
// ExplorerEntries.h), in tests a double.
#pragma once

#include <string>

namespace kagiroku {

enum class ExplorerEntry {
    SendTo,  // a shortcut "KagiRoku" in the user's Send To folder
    Verb,    // "KagiRoku" on the right-click menu of every file, for one selected file
};

class ExplorerMenus {
public:
    virtual ~ExplorerMenus() = default;
    // The entry exists and names this program, as the system holds it now.
    virtual bool Registered(ExplorerEntry entry) = 0;
    // Puts the entry in place for this program, the verb with this text on the menu. Returns 0, or the
    // system's error code.
    virtual unsigned long Register(ExplorerEntry entry, const std::string& verbText) = 0;
    // Takes this program's entry away. Returns 0 when none is left, or the system's error code.
    virtual unsigned long Unregister(ExplorerEntry entry) = 0;
};

}  // namespace kagiroku
