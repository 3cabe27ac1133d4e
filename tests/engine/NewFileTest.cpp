// New files by handle (POSIX natively, Win32 under Wine): nameless or hidden
// until whole, named by the folder opened once, never replacing without
// being asked, and nothing left behind by a failure, a stop or a kill.
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>

#include "engine/text/WideText.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestFiles.h"
#include "engine/core/IoError.h"
#include "engine/files/NewFile.h"

namespace kagiroku {
namespace {

void Put(NewFile& file, const std::string& text) { file.File().Write(text.data(), static_cast<int32_t>(text.size())); }

// Every case runs with the unnamed form (where the system has it) and with the
// named form that file systems without unnamed files get.
class NewFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { testing::RefuseUnnamedFiles(GetParam()); }
    void TearDown() override { testing::RefuseUnnamedFiles(false); }
    bool Named() const { return GetParam(); }
    test::TempFolder dir;
};

INSTANTIATE_TEST_SUITE_P(Forms, NewFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) { return form.param ? "Named" : "Unnamed"; });

TEST_P(NewFileTest, TakesItsNameOnlyWhenWholeAndLeavesNothingElse) {
    Folder folder(dir.Path());
    NewFile file(folder, "out.txt");
    Put(file, "new");
    const auto during = test::ListFolder(dir.Path());
#ifdef _WIN32
    const bool unnamed = false;
#else
    // Linux has unnamed files wherever /proc is mounted; tmpfs and ext4 take them.
    const bool unnamed = !Named();
#endif
    EXPECT_EQ(file.Unnamed(), unnamed);
    if (unnamed) {
        EXPECT_TRUE(during.empty());
    } else {
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].size(), std::string("out~").size() + 16 + 4) << during[0];
        EXPECT_EQ(during[0].substr(during[0].size() - 4), ".~@@");
    }
    file.Commit(false);
    EXPECT_EQ(test::TakeSnapshot(dir.Path()), (test::Snapshot{{"out.txt", "new"}}));
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat((dir / "out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
}

TEST_P(NewFileTest, AFailureAStopOrAnAbandonLeavesNothing) {
    Folder folder(dir.Path());
    { NewFile dropped(folder, "a.txt"); }
    {
        NewFile stopped(folder, "b.txt");
        Put(stopped, "half");
        struct Stop {};
        EXPECT_THROW(stopped.Commit(true, [] { throw Stop(); }), Stop);
    }
    {
        NewFile abandoned(folder, "c.txt");
        Put(abandoned, "x");
        abandoned.Abandon();
    }
    EXPECT_TRUE(test::ListFolder(dir.Path()).empty());
}

TEST_P(NewFileTest, ReplacesAFileThatAppearedOnlyWhenAsked) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        test::TempFolder here;
        Folder folder(here.Path());
        NewFile file(folder, "out.txt");
        Put(file, "new");
        // Someone else's file takes the final name while ours is written.
        test::WriteFile(here / "out.txt", "theirs");
        if (replace) {
            file.Commit(true);
            EXPECT_EQ(test::TakeSnapshot(here.Path()), (test::Snapshot{{"out.txt", "new"}}));
        } else {
            EXPECT_EQ(test::IoCodeOf([&] { file.Commit(false); }), IoFileExists);
            EXPECT_EQ(test::TakeSnapshot(here.Path()), (test::Snapshot{{"out.txt", "theirs"}}));
        }
    }
}

TEST(NewFile, FreshNamesAreRandomAndFitAFileName) {
    const std::string a = FreshTempName("notes.txt"), b = FreshTempName("notes.txt");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.compare(0, 6, "notes~"), 0) << a;
    const std::string longest = FreshTempName(std::string(250, 'n') + ".txt");
    EXPECT_EQ(longest.size(), 255u);
    // A stem of three-byte characters is cut at a character's start.
    std::string wide;
    for (int i = 0; i < 84; ++i)
        wide += "\xE3\x81\x82";
    const std::string cut = FreshTempName(wide + ".txt");
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.find('~') % 3, 0u);
}

#ifdef _WIN32

// Marked for deletion by handle from the start, so that a crash removes it:
// no one opens it by name meanwhile; complete, it opens as any file.
TEST(NewFile, IsMarkedForDeletionUntilWhole) {
    test::TempFolder dir;
    Folder folder(dir.Path());
    NewFile file(folder, "out.txt");
    Put(file, "new");
    const auto names = test::ListFolder(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_THROW(test::ReadFile(dir / names[0]), std::runtime_error);
    file.Commit(false);
    EXPECT_EQ(test::ReadFile(dir / "out.txt"), "new");
}

// A process killed while it writes (TerminateProcess) leaves nothing: its
// handles close as it goes, and the deletion set at the start takes the file.
TEST(NewFile, AKilledWriterLeavesNothing) {
    test::TempFolder dir;
    wchar_t self[MAX_PATH + 1];
    std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH + 1));
    std::wstring command =
        L"\"" + path.substr(0, path.find_last_of(L"\\/") + 1) + L"new_file_writer.exe\" \"" + Wide(dir.Path()) + L".\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child));
    CloseHandle(writeEnd);
    char ready[5] = {};
    DWORD got = 0;
    const bool wrote = ReadFile(readEnd, ready, sizeof ready, &got, nullptr) && got == sizeof ready;
    CloseHandle(readEnd);
    EXPECT_TRUE(wrote) << "the writer started its file";
    EXPECT_EQ(test::ListFolder(dir.Path()).size(), wrote ? 1u : 0u) << "under its temporary name";
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    for (int waited = 0; waited < 5000 && !test::ListFolder(dir.Path()).empty(); waited += 10)
        Sleep(10);
    EXPECT_TRUE(test::ListFolder(dir.Path()).empty());
}

// The folder is held: it cannot be renamed (or swapped) while a run holds it.
TEST(NewFile, AHeldFolderCannotBeSwapped) {
    test::TempFolder dir;
    ASSERT_TRUE(test::MakeFolder(dir / "out"));
    {
        Folder folder(dir / "out");
        EXPECT_FALSE(MoveFileW(Wide(dir / "out").c_str(), Wide(dir / "moved").c_str()));
    }
    EXPECT_TRUE(MoveFileW(Wide(dir / "out").c_str(), Wide(dir / "moved").c_str()));
}

#else

// A link at the final name is replaced, never followed.
TEST_P(NewFileTest, ALinkAtTheNameIsReplacedNotFollowed) {
    test::WriteFile(dir / "target.txt", "kept");
    ASSERT_EQ(symlink((dir / "target.txt").c_str(), (dir / "out.txt").c_str()), 0);
    Folder folder(dir.Path());
    NewFile file(folder, "out.txt");
    Put(file, "new");
    file.Commit(true);
    EXPECT_EQ(test::ReadFile(dir / "target.txt"), "kept");
    struct stat st;
    ASSERT_EQ(lstat((dir / "out.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The folder swapped for a link to another after the start: the file lands
// in the folder that was opened, nothing in the link's target.
TEST_P(NewFileTest, AFolderSwappedAfterTheStartRedirectsNothing) {
    ASSERT_TRUE(test::MakeFolder(dir / "out"));
    ASSERT_TRUE(test::MakeFolder(dir / "elsewhere"));
    Folder folder(dir / "out");
    NewFile file(folder, "a.txt");
    Put(file, "new");
    ASSERT_EQ(rename((dir / "out").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "out").c_str()), 0);
    file.Commit(false);
    EXPECT_EQ(test::TakeSnapshot(dir / "moved/"), (test::Snapshot{{"a.txt", "new"}}));
    EXPECT_TRUE(test::ListFolder(dir / "elsewhere/").empty());
}

// A process killed while it writes leaves nothing of an unnamed file (the
// named form leaves its temporary name: the limit of such file systems).
TEST_P(NewFileTest, AKilledWriterLeavesNothingOfAnUnnamedFile) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Folder folder(dir.Path());
        NewFile file(folder, "out.txt");
        Put(file, std::string(100000, 'p'));
        file.File().Handle();
        const char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(test::ListFolder(dir.Path()).size(), Named() ? 1u : 0u);
}

#endif

}  // namespace
}  // namespace kagiroku
