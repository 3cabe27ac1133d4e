// unlha_run: runs one Unlha command line from a shell, loading the library the way the program
// does (by name, from its own folder), for peers tests and benchmarks.
//   unlha_run [--window] COMMAND ARCHIVE [FOLDER\] [FILES...]
// Words with blanks are quoted on the command line. Prints the result as 0x%04X; exits 0 on 0.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "lha/Unlha.h"

namespace {

using UnlhaFunction = int(UNLHA_CALL*)(void*, const char*, char*, uint32_t);

UnlhaFunction LoadUnlha() {
#ifdef _WIN32
  HMODULE library = LoadLibraryA("UNLHA32.DLL");
  return library ? reinterpret_cast<UnlhaFunction>(reinterpret_cast<void*>(GetProcAddress(library, "Unlha"))) : nullptr;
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
  std::string line;
  for (int i = first; i < argc; ++i) {
    const std::string word = argv[i];
    if (!line.empty()) line += ' ';
    line += word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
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
