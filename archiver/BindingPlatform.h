// The operating-system side of the LHA binding: load, look up, free.
#pragma once

#include <string>

#include "archiver/LhaBinding.h"

namespace kagiroku {

// The library's file name: "UNLHA32.DLL" on Windows, "libunlha32.so" elsewhere.
extern const char* const kLhaLibraryName;

class BindingPlatform {
public:
    virtual ~BindingPlatform() = default;
    // Loads the library; a value below 32 means it could not be loaded.
    virtual void* Open() = 0;
    // The library's function of that name, or nullptr when it does not export it.
    virtual LhaProc Find(void* module, const char* name) = 0;
    virtual void Close(void* module) = 0;
};

// The real thing. On Windows the library is loaded from the program's own
// folder or the system folder, never the current folder. Elsewhere a bare file
// name is tried in the program's own folder first and then through dlopen's
// usual search (whose run path is $ORIGIN-based); a name with a "/" is used as is.
class SystemBindingPlatform : public BindingPlatform {
public:
    explicit SystemBindingPlatform(std::string libraryName = kLhaLibraryName);
    void* Open() override;
    LhaProc Find(void* module, const char* name) override;
    void Close(void* module) override;

private:
    std::string libraryName_;
};

#ifndef _WIN32
// The folder of the running program, without a trailing "/" ("" if unknown).
// Windows needs none: its library search starts in the program's folder.
std::string LhaProgramFolder();
#endif

// The library's command line from the program's UTF-8 text: the ANSI code
// page on Windows (false when a character has no place in it), as it is
// elsewhere.
bool ToLibraryLine(const std::string& utf8, std::string& line);

// Makes the binding use `platform` (nullptr: the system's) and returns the one it used before.
BindingPlatform* SetBindingPlatform(BindingPlatform* platform);

}  // namespace kagiroku
