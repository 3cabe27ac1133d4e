// The LHA binding's system calls on Windows: LoadLibraryExW, GetProcAddress, FreeLibrary, MessageBoxW,
// and the library's ANSI command line.
#include <windows.h>

#include <string>

#include "archiver/BindingPlatform.h"
#include "engine/text/WideText.h"

namespace kagiroku {

const char* const kLhaLibraryName = "UNLHA32.DLL";

SystemBindingPlatform::SystemBindingPlatform(std::string libraryName) : libraryName_(std::move(libraryName)) {}

// From the program's own folder or the system folder only, never from the
// current folder or PATH, where anyone may have put a library of that name.
// A Windows 7 without the update that brought these flags refuses them: there
// the program's folder is named in full.
void* SystemBindingPlatform::Open() {
    const std::wstring name = Wide(libraryName_);
    HMODULE module =
        LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER || name.find_first_of(L"\\/:") != std::wstring::npos)
        return module;
    wchar_t program[MAX_PATH + 1] = L"";
    const DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    std::wstring path(program, n);
    path.erase(path.find_last_of(L'\\') + 1);
    return LoadLibraryExW((path + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

LhaProc SystemBindingPlatform::Find(void* module, const char* name) {
    return reinterpret_cast<LhaProc>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void SystemBindingPlatform::Close(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

// Without best fit: a character the code page lacks refuses the line rather
// than naming another file.
bool ToLibraryLine(const std::string& utf8, std::string& line) {
    const std::wstring wide = Wide(utf8);
    line.clear();
    if (wide.empty()) return true;
    BOOL lost = FALSE;
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost) return false;
    line.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, &line[0], n, nullptr, &lost);
    return !lost;
}

}  // namespace kagiroku
