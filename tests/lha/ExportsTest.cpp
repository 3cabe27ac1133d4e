// The built library as the program loads it: by file name from the program's folder, with the
// entry points under their plain names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lha/Unlha.h"
#include "tests/support/TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

// Owns one handle to the built library, loaded when the object is made and released when it is
// destroyed, so pointers from Entry are only usable while the Library lives.
class Library {
public:
    Library() {
#ifdef _WIN32
        // A bare file name lets Windows search its standard order, which starts with the folder of
        // the running program.
        handle_ = LoadLibraryA("UNLHA32.DLL");
#else
        // readlink does not add a terminator, so the string is cut to the count it returns; on
        // failure (n = -1) it becomes empty, rfind gives npos, npos + 1 wraps to 0, and dlopen
        // gets the bare "libunlha32.so".
        std::string self(4096, '\0');
        const ssize_t n = readlink("/proc/self/exe", &self[0], self.size());
        self.resize(n > 0 ? static_cast<size_t>(n) : 0);
        // For "/build/tests/lha_tests" this opens "/build/tests/libunlha32.so"; RTLD_NOW resolves
        // every symbol at load, so a missing dependency fails here and not at the first call.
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
    // Returns null for a name the library does not export; on Windows the procedure address is
    // cast so both platforms hand back a void*.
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
    // The pointer types must match the exported signatures exactly, UNLHA_CALL included, or the
    // calls below corrupt the stack.
    const auto version = reinterpret_cast<Version>(lib.Entry("UnlhaGetVersion"));
    const auto subVersion = reinterpret_cast<Version>(lib.Entry("UnlhaGetSubVersion"));
    const auto command = reinterpret_cast<Command>(lib.Entry("Unlha"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(subVersion, nullptr);
    ASSERT_NE(command, nullptr);
    EXPECT_NE(version() & 0xFFFF, 0) << "a version of 0 would make the program refuse every command";
    EXPECT_GE(subVersion(), 0);
    // The buffer starts non-empty so the test can tell that the command cleared it to an empty
    // text after refusing the unknown command "q".
    char output[16] = "unchanged";
    EXPECT_EQ(command(nullptr, "q nothing", output, sizeof output), 0x801C);
    EXPECT_EQ(output[0], '\0');
    // A null line with a null buffer of size 0 must give the same refusal code instead of
    // crashing.
    EXPECT_EQ(command(nullptr, nullptr, nullptr, 0), 0x801C);
    // The stdcall decoration counts argument bytes: four 4-byte arguments on 32-bit Windows give
    // "@16".
    EXPECT_EQ(lib.Entry("Unlha@16"), nullptr) << "no decorated names";
    EXPECT_EQ(lib.Entry("RunUnlhaCommand"), nullptr) << "nothing else of the library is exported";
}

// Records what the progress callback was told; stopAt = -1 never equals a call index, because
// calls starts at 0 and only grows.
struct Heard {
    int calls = 0;
    int stopAt = -1;
    uint64_t lastDone = 0, lastTotal = 0;
};

// The comparison uses calls before the increment, so stopAt = 0 answers 1 on the very first
// report.
int UNLHA_CALL Listen(void* context, uint64_t done, uint64_t total) {
    Heard* heard = static_cast<Heard*>(context);
    heard->lastDone = done;
    heard->lastTotal = total;
    return heard->calls++ == heard->stopAt ? 1 : 0;
}

// UnlhaEx through the loaded library: its callback hears the command, and a nonzero answer
// stops it with 0x8020 and no archive. Unlha itself stays as it was.
TEST(UnlhaExports, UnlhaExReportsProgressAndStops) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    using CommandEx = int(UNLHA_CALL*)(void*, const char*, char*, uint32_t, UnlhaProgressProc, void*);
    const auto commandEx = reinterpret_cast<CommandEx>(lib.Entry("UnlhaEx"));
    ASSERT_NE(commandEx, nullptr);
    // Six 4-byte arguments would be decorated "@24".
    EXPECT_EQ(lib.Entry("UnlhaEx@24"), nullptr);

    const kagiroku::test::TempFolder folder("lha-exports");
    const std::string source = folder / "unlha-ex-source.txt";
    const std::string archive = folder / "unlha-ex.lzh";
    std::string text;
    // Each line is at least 18 bytes ("line " plus one digit plus " of the text\n"), so the source
    // is over 1,080,000 bytes, which the total checked below relies on.
    for (int i = 0; i < 60000; ++i)
        text += "line " + std::to_string(i * 7919 % 10007) + " of the text\n";
    kagiroku::test::WriteFile(source, text);
    // The paths are quoted so that spaces in the temporary folder do not split them.
    const std::string line = "u \"" + archive + "\" \"" + source + "\"";

    Heard stopped;
    stopped.stopAt = 0;
    EXPECT_EQ(commandEx(nullptr, line.c_str(), nullptr, 0, &Listen, &stopped), 0x8020);
    // Exactly one call shows that no report follows the answer that stopped the command.
    EXPECT_EQ(stopped.calls, 1);
    EXPECT_EQ(std::fopen(archive.c_str(), "rb"), nullptr);

    Heard heard;
    EXPECT_EQ(commandEx(nullptr, line.c_str(), nullptr, 0, &Listen, &heard), 0);
    // At least two reports, the last with done equal to total, and a total above 1,000,000 bytes,
    // consistent with the source size.
    EXPECT_GE(heard.calls, 2);
    EXPECT_EQ(heard.lastDone, heard.lastTotal);
    EXPECT_GT(heard.lastTotal, 1000000u);
    // A null callback and context are accepted; the unknown command still gives 0x801C.
    EXPECT_EQ(commandEx(nullptr, "q nothing", nullptr, 0, nullptr, nullptr), 0x801C);
}

// The output buffer of UnlhaEx names each member "e" left out, with its result code, in whole
// lines; an extraction that leaves nothing out writes an empty text.
TEST(UnlhaExports, UnlhaExNamesTheMembersLeftOut) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    using CommandEx = int(UNLHA_CALL*)(void*, const char*, char*, uint32_t, UnlhaProgressProc, void*);
    const auto commandEx = reinterpret_cast<CommandEx>(lib.Entry("UnlhaEx"));
    ASSERT_NE(commandEx, nullptr);
    const kagiroku::test::TempFolder folder("lha-notes");
    kagiroku::test::WriteFile(folder / "kept.txt", "member");
    // "u" builds n.lzh holding kept.txt, which the two extractions below write out.
    const std::string add = "u \"" + (folder / "n.lzh") + "\" \"" + (folder / "kept.txt") + "\"";
    ASSERT_EQ(commandEx(nullptr, add.c_str(), nullptr, 0, nullptr, nullptr), 0);
    const std::string extract = "e \"" + (folder / "n.lzh") + "\" \"" + (folder / "out/") + "\"";
    char output[64] = "unchanged";
    EXPECT_EQ(commandEx(nullptr, extract.c_str(), output, sizeof output, nullptr, nullptr), 0);
    EXPECT_STREQ(output, "");
    // Again: the file that exists now is kept, and named.
    EXPECT_EQ(commandEx(nullptr, extract.c_str(), output, sizeof output, nullptr, nullptr), 0x800E);
    // "800E kept.txt\n" is 14 characters; with its terminator it fits in the 64 bytes.
    EXPECT_STREQ(output, "800E kept.txt\n");
    char small[12] = "unchanged";
    EXPECT_EQ(commandEx(nullptr, extract.c_str(), small, sizeof small, nullptr, nullptr), 0x800E);
    // 12 bytes cannot hold those 14 characters and a terminator, so the line is dropped whole
    // while the result code still reports the skip.
    EXPECT_STREQ(small, "") << "no line is cut";
}

#ifdef _WIN32
std::wstring WideOf(const std::string& utf8) { return std::filesystem::u8path(utf8).wstring(); }

// UnlhaW takes names outside the ANSI code page: such a name is stored in UTF-8, one Shift-JIS
// holds in Shift-JIS, and both come back under their own names. Unlha keeps its ANSI line.
TEST(UnlhaExports, UnlhaWKeepsEveryNameAndUnlhaKeepsItsAnsiLine) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    using WideCommand = int(UNLHA_CALL*)(void*, const wchar_t*, char*, uint32_t);
    using Command = int(UNLHA_CALL*)(void*, const char*, char*, uint32_t);
    const auto unlhaW = reinterpret_cast<WideCommand>(lib.Entry("UnlhaW"));
    const auto unlha = reinterpret_cast<Command>(lib.Entry("Unlha"));
    ASSERT_NE(unlhaW, nullptr);
    ASSERT_NE(lib.Entry("UnlhaExW"), nullptr);
    using kagiroku::test::ReadFile;
    using kagiroku::test::WriteFile;
    const kagiroku::test::TempFolder folder("lha-unlhaw");
    kagiroku::test::MakeFolder(folder / "out");
    // The command lines append names straight onto dir, so Path() must end in a separator.
    const std::wstring dir = WideOf(folder.Path());
    const std::string outside = "caf\xC3\xA9 \xF0\x9F\x98\x80.txt",
                      japanese = "\xE6\x97\xA5\xE6\x9C\xAC.txt";  // café 😀, 日本
    WriteFile(folder / outside, "outside Shift-JIS");
    WriteFile(folder / japanese, "Shift-JIS");
    const std::wstring add =
        L"u \"" + dir + L"a.lzh\" \"" + dir + WideOf(outside) + L"\" \"" + dir + WideOf(japanese) + L"\"";
    ASSERT_EQ(unlhaW(nullptr, add.c_str(), nullptr, 0), 0);
    const std::string archive = ReadFile(folder / "a.lzh");
    // The archive is searched for the raw name bytes, as they are stored in the member header.
    EXPECT_NE(archive.find("caf\xC3\xA9 \xF0\x9F\x98\x80.txt"), std::string::npos) << "UTF-8 where Shift-JIS cannot";
    EXPECT_NE(archive.find("\x93\xFA\x96\x7B.txt"), std::string::npos) << "Shift-JIS where it can";
    // The escaped backslash ends the output folder, then the closing quote follows.
    const std::wstring extract = L"e \"" + dir + L"a.lzh\" \"" + dir + L"out\\\"";
    ASSERT_EQ(unlhaW(nullptr, extract.c_str(), nullptr, 0), 0);
    EXPECT_EQ(ReadFile(folder / ("out\\" + outside)), "outside Shift-JIS");
    EXPECT_EQ(ReadFile(folder / ("out\\" + japanese)), "Shift-JIS");

    // The ANSI line is in the code page (932 in the tests): 日本 in Shift-JIS.
    std::string ansiDir(MAX_PATH * 2, '\0');
    // With a length of -1 the returned count includes the terminator, hence the - 1; the buffer
    // allows two bytes per character of a double-byte code page.
    ansiDir.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, dir.c_str(), -1, &ansiDir[0],
                                                           static_cast<int>(ansiDir.size()), nullptr, nullptr) -
                                       1));
    const std::string ansiAdd = "u \"" + ansiDir + "b.lzh\" \"" + ansiDir + "\x93\xFA\x96\x7B.txt\"";
    ASSERT_EQ(unlha(nullptr, ansiAdd.c_str(), nullptr, 0), 0);
    EXPECT_NE(ReadFile(folder / "b.lzh").find("\x93\xFA\x96\x7B.txt"), std::string::npos);
}
#endif

}  // namespace
