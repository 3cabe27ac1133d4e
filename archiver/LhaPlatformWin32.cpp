// The LHA binding's system calls on Windows: LoadLibraryA, GetProcAddress, FreeLibrary, MessageBoxA.
#include <windows.h>

#include <string>

#include "archiver/LhaPlatform.h"

namespace kagiroku {

const char* const kLhaLibraryName = "UNLHA32.DLL";

SystemLhaPlatform::SystemLhaPlatform(std::string libraryName)
    : libraryName_(std::move(libraryName)) {}

void* SystemLhaPlatform::Open() { return LoadLibraryA(libraryName_.c_str()); }

LhaProc SystemLhaPlatform::Find(void* module, const char* name) {
  return reinterpret_cast<LhaProc>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void SystemLhaPlatform::Close(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

// No owner window, the default caption; task-modal, so the program's windows wait for it.
void SystemLhaPlatform::ReportMissing(const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace kagiroku
