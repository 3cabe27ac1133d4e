// The LHA binding's system calls on Windows: LoadLibraryW, GetProcAddress, FreeLibrary, MessageBoxW,
// and the library's ANSI command line.
#include <windows.h>

#include <string>

#include "archiver/BindingPlatform.h"
#include "engine/WideText.h"

namespace kagiroku {

const char* const kLhaLibraryName = "UNLHA32.DLL";

SystemBindingPlatform::SystemBindingPlatform(std::string libraryName) : libraryName_(std::move(libraryName)) {}

void* SystemBindingPlatform::Open() { return LoadLibraryW(Wide(libraryName_).c_str()); }

LhaProc SystemBindingPlatform::Find(void* module, const char* name) {
    return reinterpret_cast<LhaProc>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void SystemBindingPlatform::Close(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

// No owner window, the default caption; task-modal, so the program's windows wait for it.
void SystemBindingPlatform::ReportMissing(const std::string& text) {
    MessageBoxW(nullptr, Wide(text).c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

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
