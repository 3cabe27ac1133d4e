// One container, two writers: the Linux command line and the Windows engine
// (run under Wine) write the same bytes, since both carry the same stub image,
// and the container runs in DOSBox and under Wine alike.
#include <gtest/gtest.h>

#include <cstdlib>

#include "StubSessions.h"

namespace kagiroku::stubtest {
namespace {

const std::string kPassword = "Cross-Check_9";
const size_t kSize = 30001;

// Runs a shell command line in folder; its status.
int RunIn(const fs::path& folder, const std::string& command) {
    const std::string line = "cd '" + folder.string() + "' && " + command + " > run.log 2>&1";
    return std::system(line.c_str());
}

// Copies both containers into the session as L\CROSS.EXE (password on the
// command line) and W\CROSS.EXE (password at the prompt), runs them, and
// checks the restored files under the given folder prefix.
void RunBoth(BatchSession& session, const fs::path& work, const std::string& prefix) {
    for (const char* tag : {"L", "W"}) {
        fs::create_directory(session.Drive(tag));
        fs::copy_file(work / (tag + std::string(".exe")), session.Drive(tag) / "CROSS.EXE");
    }
    test::WriteFile(session.Drive("PW"), kPassword + "\r\n");
    session.Add("L", "L\\CROSS.EXE " + kPassword);
    session.Add("W", "W\\CROSS.EXE < PW");
    session.Run();
    for (const char* tag : {"L", "W"}) {
        SCOPED_TRACE(tag);
        const std::string prompt = tag == std::string("W") ? "PassWord = \r\n" : "";
        EXPECT_EQ(session.Output(tag),
                  session.Text(kBanner + prompt + ResultLine(prefix + tag + "\\CROSS.BIN", kSize)));
        EXPECT_EQ(session.Status(tag), 0);
        EXPECT_TRUE(test::ReadFile(session.Drive(tag) / "CROSS.BIN") == test::PatternText(kSize, 9));
    }
}

TEST(StubCrossBuildTest, TheCommandLineAndTheWindowsEngineWriteOneContainerThatRunsEverywhere) {
    test::TempFolder work("stub-cross");
    test::WriteFile(work / "CROSS.BIN", test::PatternText(kSize, 9));
    test::WriteFile(work / "pw", kPassword + "\n");
    ASSERT_EQ(RunIn(work.Path(),
                    std::string(KAGIROKU_CLI) + " encrypt --format 1 --exe --password-file pw -o L.exe CROSS.BIN"),
              0)
        << test::ReadFile(work / "run.log");
    ASSERT_EQ(
        RunIn(work.Path(), std::string(KAGIROKU_WINE_RUN) + " '" + KAGIROKU_WINDOWS_MAKER + "' CROSS.BIN W.exe pw"), 0)
        << test::ReadFile(work / "run.log");
    const std::string fromLinux = test::ReadFile(work / "L.exe");
    EXPECT_EQ(fromLinux.size(), StubImage().size() + 21 + 9 + kSize);
    EXPECT_TRUE(fromLinux == test::ReadFile(work / "W.exe"));

    DosSession dos;
    RunBoth(dos, work.Path(), "C:\\");
    WineSession wine;
    RunBoth(wine, work.Path(), wine.Prefix());
}

// Format 2 (random salts, so the bytes differ): each side opens the other's
// container, and the Windows part of the stub restores both.
TEST(StubCrossBuildTest, FormatTwoContainersOfEitherSideOpenOnTheOther) {
    test::TempFolder work("stub-cross2");
    test::WriteFile(work / "CROSS.BIN", test::PatternText(kSize, 9));
    test::WriteFile(work / "pw", kPassword + "\n");
    ASSERT_EQ(RunIn(work.Path(),
                    std::string(KAGIROKU_CLI) + " encrypt --kdf-cost 10 --exe --password-file pw -o L.exe CROSS.BIN"),
              0)
        << test::ReadFile(work / "run.log");
    ASSERT_EQ(RunIn(work.Path(),
                    std::string(KAGIROKU_WINE_RUN) + " '" + KAGIROKU_WINDOWS_MAKER + "' --format2 CROSS.BIN W.exe pw"),
              0)
        << test::ReadFile(work / "run.log");
    ASSERT_EQ(RunIn(work.Path(), std::string(KAGIROKU_CLI) + " decrypt --password-file pw -o FROM-W.BIN W.exe"), 0)
        << test::ReadFile(work / "run.log");
    EXPECT_TRUE(test::ReadFile(work / "FROM-W.BIN") == test::PatternText(kSize, 9));
    WineSession wine;
    RunBoth(wine, work.Path(), wine.Prefix());
}

}  // namespace
}  // namespace kagiroku::stubtest
