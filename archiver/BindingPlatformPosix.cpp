// The LHA binding's system calls on Linux: dlopen from the program's folder first, stderr reports.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "archiver/BindingPlatform.h"

namespace kagiroku {

// Used as is by Open, which first looks for it in the program's own folder and then through
// dlopen's search.
const char* const kLhaLibraryName = "libunlha32.so";

SystemBindingPlatform::SystemBindingPlatform(std::string libraryName) : libraryName_(std::move(libraryName)) {}

// readlink neither adds a terminating NUL nor reports truncation, so a result that fills the
// buffer is treated as possibly cut off: the buffer doubles (256, 512, ...) and the read is
// repeated. On an error the folder is "". Cutting at the last '/' turns "/opt/app/kagiroku" into
// "/opt/app".
std::string LhaProgramFolder() {
    std::vector<char> path(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return "";
        if (static_cast<std::size_t>(length) < path.size()) {
            const std::string program(path.data(), static_cast<std::size_t>(length));
            return program.substr(0, program.rfind('/'));
        }
        path.resize(path.size() * 2);
    }
}

// RTLD_NOW resolves every symbol while loading, so an unresolvable dependency fails here rather
// than at a later call. RTLD_LOCAL keeps the library's symbols out of the global namespace. A
// failed dlopen yields nullptr, which HandleValid counts as a failed load.
void* SystemBindingPlatform::Open() {
    const int mode = RTLD_NOW | RTLD_LOCAL;
    if (libraryName_.find('/') != std::string::npos) return dlopen(libraryName_.c_str(), mode);
    const std::string folder = LhaProgramFolder();
    if (!folder.empty()) {
        if (void* module = dlopen((folder + "/" + libraryName_).c_str(), mode)) return module;
    }
    return dlopen(libraryName_.c_str(), mode);
}

LhaProc SystemBindingPlatform::Find(void* module, const char* name) {
    // POSIX guarantees that dlsym's object pointer converts to a function pointer.
    return reinterpret_cast<LhaProc>(dlsym(module, name));
}

void SystemBindingPlatform::Close(void* module) { dlclose(module); }

// Nothing is converted, so this never fails.
bool ToLibraryLine(const std::string& utf8, std::string& line) {
    line = utf8;
    return true;
}

}  // namespace kagiroku
