// The built library as the program loads it: by file name from the program's folder, with the
// entry points under their plain names.
#include <gtest/gtest.h>

#include <string>

#include "lha/Unlha.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

class Library {
 public:
  Library() {
#ifdef _WIN32
    handle_ = LoadLibraryA("UNLHA32.DLL");
#else
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &self[0], self.size());
    self.resize(n > 0 ? static_cast<size_t>(n) : 0);
    handle_ = dlopen((self.substr(0, self.rfind('/') + 1) + "libunlha32.so").c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  ~Library() {
#ifdef _WIN32
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
#else
    if (handle_) dlclose(handle_);
#endif
  }
  bool Loaded() const { return handle_ != nullptr; }
  void* Entry(const char* name) const {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
  }

 private:
  void* handle_ = nullptr;
};

TEST(UnlhaExports, TheThreeEntriesAreFoundByTheirPlainNamesAndAnswer) {
  Library lib;
  ASSERT_TRUE(lib.Loaded());
  using Version = int(UNLHA_CALL*)();
  using Command = int(UNLHA_CALL*)(void*, const char*, char*, uint32_t);
  const auto version = reinterpret_cast<Version>(lib.Entry("UnlhaGetVersion"));
  const auto subVersion = reinterpret_cast<Version>(lib.Entry("UnlhaGetSubVersion"));
  const auto command = reinterpret_cast<Command>(lib.Entry("Unlha"));
  ASSERT_NE(version, nullptr);
  ASSERT_NE(subVersion, nullptr);
  ASSERT_NE(command, nullptr);
  EXPECT_NE(version() & 0xFFFF, 0) << "a version of 0 would make the program refuse every command";
  EXPECT_GE(subVersion(), 0);
  char output[16] = "unchanged";
  EXPECT_EQ(command(nullptr, "q nothing", output, sizeof output), 0x801C);
  EXPECT_EQ(output[0], '\0');
  EXPECT_EQ(command(nullptr, nullptr, nullptr, 0), 0x801C);
  EXPECT_EQ(lib.Entry("Unlha@16"), nullptr) << "no decorated names";
  EXPECT_EQ(lib.Entry("RunUnlhaCommand"), nullptr) << "nothing else of the library is exported";
}

}  // namespace
