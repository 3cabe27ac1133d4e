// The program's two ways in from Explorer, for the current user only and without administrator rights: a
// shortcut "KagiRoku" in the Send To folder and a verb on the right-click menu of every file.
#pragma once

#include <string>

namespace kagiroku {

enum class ExplorerEntry {
    SendTo,  // <Send To folder>\KagiRoku.lnk, targeting the program
    Verb,    // HKCU\Software\Classes\*\shell\KagiRoku, its command "<program>" "%1"
};

// Where each entry lives, as the system names it today (the Send To folder is the user's).
std::wstring SendToShortcutPath();
inline constexpr const wchar_t* VerbKeyPath = L"Software\\Classes\\*\\shell\\KagiRoku";

// The full name of the running program.
std::wstring ThisProgram();
// The command the verb runs: the program and the one selected file, both quoted.
std::wstring VerbCommand(const std::wstring& program);

// Read from the system, never from the settings file: the entry exists and names this program (the shortcut's
// target, the verb's command), so a program that was moved finds itself unregistered.
bool IsRegistered(ExplorerEntry entry, const std::wstring& program);

// Puts the entry in place for the program; an entry of the same name (that of a copy elsewhere) is replaced.
// The verb shows `caption` (UTF-8). Returns 0, or the system's error code.
unsigned long Register(ExplorerEntry entry, const std::wstring& program, const std::string& caption);

// Removes the entry when it names the program: the shortcut, or the verb's key with the keys above it that
// registering made and that hold nothing else. An entry of a copy elsewhere, and everything beside ours, stays.
// Returns 0 when no entry naming the program is left, or the system's error code.
unsigned long Unregister(ExplorerEntry entry, const std::wstring& program);

}  // namespace kagiroku
