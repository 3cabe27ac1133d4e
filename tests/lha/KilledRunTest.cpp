// Files the library makes on Windows: a temporary file's deletion is set by handle from its
// creation, so that a run killed while it writes an archive or a member leaves none named, and
// the folder being written in is held so that it cannot be swapped meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "LhaTestSupport.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"

namespace kagiroku::test {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                        &wide[0], static_cast<int>(wide.size()))));
    return wide;
}

bool HasTemporaryFile(const std::string& folder) {
    for (const std::string& name : ListFolder(folder))
        if (name.rfind("~lh", 0) == 0) return true;
    return false;
}

// A temporary file the library has begun to write: its deletion was set before the first
// byte, so a kill from here on tests the disposition, not the instant between the create and
// the setting of it.
bool HasTemporaryFileBeingWritten(const std::string& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(folder + "/~lh*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool writing = false;
    do
        writing = found.nFileSizeLow != 0 || found.nFileSizeHigh != 0;
    while (!writing && FindNextFileW(search, &found));
    FindClose(search);
    return writing;
}

std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t self[MAX_PATH + 1];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    std::wstring path(self, n);
    return path.substr(0, path.find_last_of(L"//") + 1) + name;
}

// Runs unlha_run (which loads the library as the program does) on `line` and kills it
// (TerminateProcess) the moment a temporary file in `folder` has data. False when the run ended
// before one had.
bool KilledWhileWriting(const std::string& line, const std::string& folder) {
    std::wstring command = L"\"" + BesideThisProgram(L"unlha_run.exe") + L"\" " + Wide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return false;
    bool killed = false;
    while (WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT) {
        if (HasTemporaryFileBeingWritten(folder)) {
            killed = TerminateProcess(child.hProcess, 9) != 0;
            break;
        }
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return killed;
}

// The killed process's handles close as it goes; a file marked for deletion goes with the last.
bool TemporaryFileGoes(const std::string& folder) {
    for (int waited = 0; waited < 5000; waited += 10) {
        if (!HasTemporaryFile(folder)) return true;
        Sleep(10);
    }
    return false;
}

class LhaKilledRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFolder(dir / "src"));
        ASSERT_TRUE(MakeFolder(dir / "out"));
        WriteFileBytes(dir / "src/big.txt", TextBytes(6000000, 51));
        WriteFileBytes(dir / "src/noise.bin", PatternBytes(3000000, 52));
    }
    std::string Update(const std::string& archive) const {
        return "u " + Quoted(archive) + " " + Quoted(dir / "src/") + " big.txt noise.bin";
    }

    TempFolder dir;
};

TEST_F(LhaKilledRun, LeavesNoTemporaryFileOfAnArchiveOrAMember) {
    ASSERT_TRUE(KilledWhileWriting(Update(dir / "src/a.lzh"), dir / "src"));
    EXPECT_TRUE(TemporaryFileGoes(dir / "src")) << "of the archive";
    EXPECT_EQ(ListFolder(dir / "src"), (std::vector<std::string>{"big.txt", "noise.bin"}));

    // The same command whole gives the archive; its extraction killed leaves no member's file.
    ASSERT_EQ(RunUnlhaCommand(Update(dir / "src/a.lzh"), nullptr), kLhaOk);
    EXPECT_EQ(ListFolder(dir / "src"), (std::vector<std::string>{"a.lzh", "big.txt", "noise.bin"}));
    ASSERT_TRUE(KilledWhileWriting("e " + Quoted(dir / "src/a.lzh") + " " + Quoted(dir / "out/"), dir / "out"));
    EXPECT_TRUE(TemporaryFileGoes(dir / "out")) << "of a member";
    for (const std::string& name : ListFolder(dir / "out"))
        EXPECT_EQ(ReadFileBytes(dir / "out/" + name), ReadFileBytes(dir / "src/" + name)) << "whole or absent";
}

// The folder a command writes in cannot be renamed while it writes, so its path leads to it
// throughout; afterwards it can.
TEST_F(LhaKilledRun, TheFolderWrittenInCannotBeSwapped) {
    bool moved = true;
    int calls = 0;
    ASSERT_EQ(RunUnlhaCommand(Update(dir / "src/a.lzh"), nullptr,
                              [&](uint64_t, uint64_t) {
                                  if (++calls == 2)
                                      moved = MoveFileW(Wide(dir / "src").c_str(), Wide(dir / "moved").c_str()) != 0;
                                  return 0;
                              }),
              kLhaOk);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(MoveFileW(Wide(dir / "src").c_str(), Wide(dir / "moved").c_str()));
}

}  // namespace
}  // namespace kagiroku::test
