// The MS-DOS part of the stub image, run headless in DOSBox on containers
// written by the engine. Each test is one DOSBox session: its cases run one
// after another from the autoexec, with output redirected to files on the
// mounted folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "StubSessions.h"
#include "engine/format1/Container.h"
#include "engine/format2/SealedContainer.h"

namespace kagiroku::stubtest {
namespace {

const std::string kPrompt = "PassWord = ";

struct RoundTrip {
    std::string tag;
    size_t size;
    std::string password;
    bool atPrompt;          // typed at the prompt (standard input redirected) or given as a word
    bool replaces = false;  // a file of the stored name exists; /Y follows the password
};

TEST(StubDosBoxTest, RestoresWhatTheEngineWroteFromEitherPasswordSource) {
    const RoundTrip trips[] = {
        {"R1", 1, TestPassword(4), false},
        {"R2", 10240, TestPassword(8), true},
        {"R3", 10241, TestPassword(9), false, true},
        {"R4", 102403, TestPassword(40), true},
        {"R5", 1048577, TestPassword(40), false},
        {"R6", 10243, TestPassword(10), true},  // last block of 3 under 10 password bytes
        {"R7", 20480, TestPassword(4), true},
        {"R8", 7, TestPassword(9), false},  // one block shorter than the password
        {"R9", 100, "a b c d", true},       // blanks, only at the prompt
    };
    DosSession dos;
    for (const RoundTrip& t : trips) {
        MakeContainer(dos.Drive(t.tag + ".EXE"), t.tag + ".BIN", test::PatternText(t.size, t.size), t.password);
        if (t.atPrompt) {
            test::WriteFile(dos.Drive(t.tag + ".PW"), t.password + "\r\n");
            dos.Add(t.tag, t.tag + ".EXE < " + t.tag + ".PW");
        } else {
            dos.Add(t.tag, t.tag + ".EXE " + t.password + (t.replaces ? " /Y" : ""));
        }
        if (t.replaces) test::WriteFile(dos.Drive(t.tag + ".BIN"), "an older file");
    }
    dos.Run();

    test::TempFolder engine("stub-engine");
    for (const RoundTrip& t : trips) {
        SCOPED_TRACE(t.tag);
        const std::string data = test::PatternText(t.size, t.size);
        EXPECT_EQ(dos.Output(t.tag),
                  kBanner + (t.atPrompt ? kPrompt + "\r\n" : "") + ResultLine("C:\\" + t.tag + ".BIN", t.size));
        EXPECT_EQ(dos.Status(t.tag), 0);
        EXPECT_TRUE(test::ReadFile(dos.Drive(t.tag + ".BIN")) == data);

        // The same file is still a container for the main program.
        const fs::path copy = engine / (t.tag + ".EXE");
        fs::copy_file(dos.Drive(t.tag + ".EXE"), copy);
        EXPECT_EQ(DecryptContainer(copy.string(), t.password).size, static_cast<int32_t>(t.size));
        EXPECT_TRUE(test::ReadFile(engine / (t.tag + ".BIN")) == data);
    }
}

TEST(StubDosBoxTest, RefusesWithItsLinesAndStatuses) {
    DosSession dos;
    std::vector<Refusal> refusals = AddRefusals(dos, "C:\\");
    // MS-DOS cuts the stored name to LONGNAME.EXE: the program's own file.
    MakeContainer(dos.Drive("LONGNAME.EXE"), "LONGNAMEX.EXE", "hello", "pass");
    refusals.push_back({"LONG", "Same File Error! C:\\LONGNAME.EXE\r\n", 2, "LONGNAME.EXE",
                        test::ReadFile(dos.Drive("LONGNAME.EXE"))});
    dos.Add("LONG", "LONGNAME.EXE pass");
    dos.Run();
    CheckRefusals(dos, refusals);
}

// A format-2 container needs the Windows part: the MS-DOS part says so before
// it asks for a password, writes nothing, and ends with 5.
TEST(StubDosBoxTest, AFormat2ContainerIsLeftToWindows) {
    DosSession dos;
    test::WriteFile(dos.Drive("SRC.TXT"), "sealed");
    SealOptions options;
    options.logN = KR2_LOGN_MIN;
    options.executable = true;
    ASSERT_EQ(EncryptSealed(dos.Drive("SRC.TXT").string(), dos.Drive("F2.EXE").string(), "pass", options, false).status,
              EngineStatus::Ok);
    fs::remove(dos.Drive("SRC.TXT"));
    dos.Add("F2", "F2.EXE pass");
    dos.Add("F2P", "F2.EXE < NUL");
    dos.Run();

    const std::string refusal = ToShiftJis("Format 2 Error! Windows で実行してください。") + "\r\n";
    EXPECT_EQ(dos.Output("F2"), kBanner + refusal);
    EXPECT_EQ(dos.Status("F2"), 5);
    EXPECT_EQ(dos.Output("F2P"), kBanner + refusal);
    EXPECT_EQ(dos.Status("F2P"), 5);
    EXPECT_FALSE(fs::exists(dos.Drive("SRC.TXT")));
}

// MS-DOS writes a long stored name cut to 8.3: report-2024.txt and report-2.txt
// both land on REPORT-2.TXT. The file that is there is asked about (and kept
// without /Y), and the lines name the file really written.
TEST(StubDosBoxTest, ALongNameMeetsTheShortFileItWouldReallyWrite) {
    DosSession dos;
    for (const char* tag : {"C1", "C2"}) {
        fs::create_directory(dos.Drive(tag));
        MakeContainer(dos.Drive(tag) / "R.EXE", "report-2024.txt", "new report", "pass");
        test::WriteFile(dos.Drive(tag) / "REPORT-2.TXT", "old report");
    }
    dos.Add("C1", "C1\\R.EXE pass < NUL");
    dos.Add("C2", "C2\\R.EXE pass /Y");
    fs::create_directory(dos.Drive("C3"));
    MakeContainer(dos.Drive("C3") / "R.EXE", "report-2024.txt", "new report", "pass");
    dos.Add("C3", "C3\\R.EXE pass");
    dos.Run();

    EXPECT_EQ(dos.Output("C1"), kBanner + ExistingLine("C:\\C1\\REPORT-2.TXT") + kKeptRedirectedLine);
    EXPECT_EQ(dos.Status("C1"), 4);
    EXPECT_EQ(test::ReadFile(dos.Drive("C1") / "REPORT-2.TXT"), "old report");
    EXPECT_EQ(dos.Output("C2"), kBanner + ResultLine("C:\\C2\\REPORT-2.TXT", 10));
    EXPECT_EQ(dos.Status("C2"), 0);
    EXPECT_EQ(test::ReadFile(dos.Drive("C2") / "REPORT-2.TXT"), "new report");
    EXPECT_EQ(dos.Output("C3"), kBanner + ResultLine("C:\\C3\\REPORT-2.TXT", 10));
    EXPECT_EQ(dos.Status("C3"), 0);
    for (const char* tag : {"C1", "C2", "C3"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(test::ListFolder(dos.Drive(tag).string()), (std::vector<std::string>{"R.EXE", "REPORT-2.TXT"}));
    }
}

}  // namespace
}  // namespace kagiroku::stubtest
