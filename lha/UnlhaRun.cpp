// unlha_run: runs one Unlha command line from a shell, loading the library the way the program
// does (by name, from its own folder), for peers tests and benchmarks.
//   unlha_run [--window] COMMAND ARCHIVE [FOLDER\] [FILES...]
// Words with blanks are quoted on the command line. Prints the result as 0x%04X; exits 0 on 0.
// On Windows the words are taken in UTF-16 and given to UnlhaW, as the program does, so that
// any name arrives whole.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "lha/Unlha.h"

namespace {

#ifdef _WIN32
using UnlhaFunction = int(UNLHA_CALL*)(void*, const wchar_t*, char*, uint32_t);
using Text = std::wstring;
#else
using UnlhaFunction = int(UNLHA_CALL*)(void*, const char*, char*, uint32_t);
using Text = std::string;
#endif

UnlhaFunction LoadUnlha() {
#ifdef _WIN32
    // Beside this program (or in the system folder), never from the current folder.
    HMODULE library =
        LoadLibraryExW(L"UNLHA32.DLL", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    return library ? reinterpret_cast<UnlhaFunction>(reinterpret_cast<void*>(GetProcAddress(library, "UnlhaW")))
                   : nullptr;
#else
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &self[0], self.size());
    self.resize(n > 0 ? static_cast<size_t>(n) : 0);
    const std::string path = self.substr(0, self.rfind('/') + 1) + "libunlha32.so";
    void* library = dlopen(path.c_str(), RTLD_NOW);
    return library ? reinterpret_cast<UnlhaFunction>(dlsym(library, "Unlha")) : nullptr;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &argc);
    auto word = [args](int i) { return Text(args[i]); };
    const Text blanks = L" \t", quote = L"\"", space = L" ";
#else
    auto word = [argv](int i) { return Text(argv[i]); };
    const Text blanks = " \t", quote = "\"", space = " ";
#endif
    int first = 1;
    void* window = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
#ifdef _WIN32
        window = GetDesktopWindow();
#else
        window = &first;  // any handle: there is no window to own a question here
#endif
        ++first;
    }
    Text line;
    for (int i = first; i < argc; ++i) {
        const Text w = word(i);
        if (!line.empty()) line += space;
        line += w.find_first_of(blanks) == Text::npos ? w : quote + w + quote;
    }
    const UnlhaFunction unlha = LoadUnlha();
    if (unlha == nullptr) {
        std::fprintf(stderr, "unlha_run: library not found\n");
        return 2;
    }
    const int result = unlha(window, line.c_str(), nullptr, 0);
    std::printf("0x%04X\n", result);
    return result == 0 ? 0 : 1;
}
