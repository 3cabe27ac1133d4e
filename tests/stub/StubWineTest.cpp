// The Windows part of the stub image: containers written by the engine, run
// directly as Windows console programs under Wine. Redirected, the stub's
// lines are UTF-8; on a console they are wide characters, which Wine shows on
// its terminal as UTF-8. On a Windows whose language is not Japanese they are
// English.
#include <gtest/gtest.h>

#include <iterator>
#include <regex>

#include "StubProcess.h"
#include "StubSessions.h"
#include "engine/format/ContainerLayout.h"

namespace kagiroku::stubtest {
namespace {

const std::string kPrompt = "PassWord = ";

enum class Source { Word, QuotedName, Prompt };

struct RoundTrip {
    std::string exe;   // the container, relative to the session's folder (UTF-8 here)
    std::string name;  // the stored name (UTF-8 here, Shift-JIS in the container)
    size_t size;
    std::string password;
    Source source;          // a word after the program's name (quoted or not), or typed at the prompt
    bool replaces = false;  // a file of the stored name exists; /Y follows the password
};

// A path in the session's folder as cmd.exe and the stub write it.
std::string WindowsText(const std::string& utf8) {
    std::string text = ToShiftJis(utf8);
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

TEST(StubWineTest, RestoresWhatTheEngineWroteFromEitherPasswordSource) {
    const RoundTrip trips[] = {
        {"R1.EXE", "R1.BIN", 1, TestPassword(4), Source::Word},
        {"R2.EXE", "R2.BIN", 10240, TestPassword(8), Source::Prompt},
        {"R3.EXE", "R3.BIN", 10241, TestPassword(9), Source::QuotedName, true},
        {"R4.EXE", "R4.BIN", 102403, TestPassword(40), Source::Prompt},
        {"R5.EXE", "R5.BIN", 1048577, TestPassword(40), Source::Word},
        {"R6.EXE", "R6.BIN", 10243, TestPassword(10), Source::Prompt},  // last block of 3 under 10 password bytes
        {"R7.EXE", "R7.BIN", 7, TestPassword(9), Source::Word},         // one block shorter than the password
        {"R8.EXE", "R8.BIN", 100, "a b c d", Source::Prompt},           // blanks, only at the prompt
        {"RA.EXE", "RA.BIN", 50, "パス1234", Source::Word},             // Shift-JIS on the command line
        {"with blank.exe", "RB.BIN", 60, TestPassword(5), Source::QuotedName},
        // 表 is 95 5C: neither the folder's nor the name's trail byte is a separator.
        {"表/RC.EXE", "表 long name.txt", 300, TestPassword(255), Source::Prompt},
    };
    WineSession wine;
    for (size_t i = 0; i < std::size(trips); ++i) {
        const RoundTrip& t = trips[i];
        const std::string tag = "T" + std::to_string(i);
        fs::create_directories(wine.Drive(t.exe).parent_path());
        MakeContainer(wine.Drive(t.exe), t.name, test::PatternText(t.size, t.size), t.password);
        const std::string exe = WindowsText(t.exe);
        if (t.source == Source::Prompt) {
            test::WriteFile(wine.Drive(tag + ".PW"), ToShiftJis(t.password) + "\r\n");
            wine.Add(tag, exe + " < " + tag + ".PW");
        } else {
            const bool quoted = t.source == Source::QuotedName;
            wine.Add(tag,
                     (quoted ? "\"" + exe + "\"" : exe) + " " + ToShiftJis(t.password) + (t.replaces ? " /Y" : ""));
        }
        if (t.replaces) test::WriteFile(wine.Drive(t.exe).parent_path() / t.name, "an older file");
    }
    wine.Run();

    for (size_t i = 0; i < std::size(trips); ++i) {
        const RoundTrip& t = trips[i];
        const std::string tag = "T" + std::to_string(i);
        SCOPED_TRACE(t.exe);
        const fs::path folder = fs::path(t.exe).parent_path();
        const std::string prompt = t.source == Source::Prompt ? kPrompt + "\r\n" : "";
        const std::string output =
            wine.Prefix() + (folder.empty() ? "" : WindowsText(folder.string()) + "\\") + ToShiftJis(t.name);
        EXPECT_EQ(wine.Output(tag), wine.Text(kBanner + prompt + ResultLine(output, t.size)));
        EXPECT_EQ(wine.Status(tag), 0);
        EXPECT_TRUE(test::ReadFile(wine.Drive(t.exe).parent_path() / t.name) == test::PatternText(t.size, t.size));
    }
}

// Format 2 through CNG (bcrypt.dll) and scrypt's mixing step of our own:
// what the engine's writer sealed comes back, at the writers' default cost
// too; passwords are UTF-8 from the wide command line or from a redirected
// input; refusals as in the console build.
TEST(StubWineTest, RestoresFormat2ThroughCng) {
    WineSession wine;
    MakeSealed(wine.Drive("S0.EXE"), "S0.BIN", "", "pass");
    wine.Add("S0", "S0.EXE pass");
    MakeSealed(wine.Drive("S1.EXE"), "表 long name.txt", test::PatternText(65537, 1), "a b パス");
    test::WriteFile(wine.Drive("S1.PW"), "a b パス\r\n");
    wine.Add("S1", "S1.EXE < S1.PW");
    MakeSealed(wine.Drive("S2.EXE"), "S2.BIN", test::PatternText(200000, 2), "パス1234", KR2_LOGN_DEFAULT);
    wine.Add("S2", "S2.EXE " + ToShiftJis("パス1234"));
    MakeSealed(wine.Drive("S3.EXE"), "S3.BIN", "hello", "pass");
    wine.Add("S3", "S3.EXE pasS");
    SealedPlan damaged{"S4.BIN", test::PatternText(70000, 4)};
    std::string bytes = SealedBytes(damaged);
    bytes[SealedFirstChunk(damaged) + 70] ^= 1;
    test::WriteFile(wine.Drive("S4.EXE"), bytes);
    wine.Add("S4", "S4.EXE pass");
    SealedPlan newer{"S5.BIN", "hello"};
    newer.version = 3;
    test::WriteFile(wine.Drive("S5.EXE"), SealedBytes(newer));
    wine.Add("S5", "S5.EXE pass");
    // The format's ceiling: 1 GiB of scrypt memory in the 32-bit process.
    // Our writers stop executable containers at 2^19; another may go to the ceiling.
    SealedPlan ceiling{"S7.BIN", "at the ceiling"};
    ceiling.logN = KR2_LOGN_MAX;
    test::WriteFile(wine.Drive("S7.EXE"), SealedBytes(ceiling));
    wine.Add("S7", "S7.EXE pass");
    MakeSealed(wine.Drive("S6.EXE"), "S6.TXT", "new", "pass");
    test::WriteFile(wine.Drive("S6.TXT"), "old");
    wine.Add("S6", "S6.EXE pass < NUL");
    wine.Run();

    const auto restored = [&](const std::string& tag, const std::string& name, const std::string& data,
                              const std::string& prompt) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(wine.Output(tag),
                  wine.Text(kBanner + prompt + ResultLine(wine.Prefix() + ToShiftJis(name), data.size())));
        EXPECT_EQ(wine.Status(tag), 0);
        EXPECT_TRUE(test::ReadFile(wine.Drive(name)) == data);
    };
    restored("S0", "S0.BIN", "", "");
    restored("S1", "表 long name.txt", test::PatternText(65537, 1), kPrompt + "\r\n");
    restored("S2", "S2.BIN", test::PatternText(200000, 2), "");
    restored("S7", "S7.BIN", "at the ceiling", "");
    EXPECT_EQ(wine.Output("S3"), wine.Text(kBanner + "PassWord Error!\r\n"));
    EXPECT_EQ(wine.Status("S3"), 7);
    EXPECT_EQ(wine.Output("S4"), wine.Text(kBanner + DamageLine({Damage::kAt, SealedFirstChunk(damaged)})));
    EXPECT_EQ(wine.Status("S4"), 3);
    EXPECT_EQ(wine.Output("S5"), wine.Text(kBanner + "Version Error!\r\n"));
    EXPECT_EQ(wine.Status("S5"), 6);
    EXPECT_EQ(wine.Output("S6"), wine.Text(kBanner + ExistingLine(wine.Prefix() + "S6.TXT") + kKeptRedirectedLine));
    EXPECT_EQ(wine.Status("S6"), 4);
    EXPECT_EQ(test::ReadFile(wine.Drive("S6.TXT")), "old");
    for (const char* name : {"S3.BIN", "S4.BIN", "S5.BIN"})
        EXPECT_FALSE(fs::exists(wine.Drive(name))) << name;
    for (const std::string& name : test::ListFolder(wine.Drive("").string()))
        EXPECT_NE(fs::path(name).extension(), ".~@@") << name;
}

// Under Windows, the names Windows would alter or take for a device are
// refused like the rest of the stored-name rule, and nothing is written (not
// "victim.txt" for "victim.txt.", nothing at CON); a header damaged in a byte
// is told from a wrong password, and a file of header and name block alone
// is refused before scrypt.
TEST(StubWineTest, UnsafeNamesAndDamagedHeadersAreRefusedUnderWindows) {
    WineSession wine;
    const std::string names[] = {"victim.txt.",
                                 "victim.txt ",
                                 "CON",
                                 "NUL.txt",
                                 "com1.log",
                                 "CONIN$",
                                 "a\xc2\x9b"
                                 "2J",
                                 "evil\xe2\x80\xaetxt.exe",
                                 "\xef\xbb\xbf"
                                 "bom.txt"};
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string tag = "N" + std::to_string(i);
        test::WriteFile(wine.Drive(tag + ".EXE"), SealedBytes({names[i], "hello"}));
        wine.Add(tag, tag + ".EXE pass");
    }
    SealedPlan plan{"H.BIN", test::PatternText(1000, 3)};
    std::string header = SealedBytes(plan);
    header[StubImage().size() + KR2_SALT_OFFSET] ^= 1;
    test::WriteFile(wine.Drive("H1.EXE"), header);
    wine.Add("H1", "H1.EXE pass");
    std::string cut = SealedBytes(plan);
    cut.erase(SealedFirstChunk(plan), cut.size() - SealedFirstChunk(plan) - KR2_STUB_SIZE_SIZE);
    test::WriteFile(wine.Drive("H2.EXE"), cut);
    wine.Add("H2", "H2.EXE pass");
    wine.Run();

    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string tag = "N" + std::to_string(i);
        SCOPED_TRACE(tag);
        EXPECT_EQ(wine.Output(tag), wine.Text(kBanner + "FileName Error!\r\n"));
        EXPECT_EQ(wine.Status(tag), 3);
    }
    EXPECT_EQ(wine.Output("H1"), wine.Text(kBanner + "Header Error!\r\n"));
    EXPECT_EQ(wine.Status("H1"), 3);
    EXPECT_EQ(wine.Output("H2"), wine.Text(kBanner + DamageLine({Damage::kAt, SealedFirstChunk(plan)})));
    EXPECT_EQ(wine.Status("H2"), 3);
    // Nothing but the programs themselves (and the session's own files).
    for (const std::string& name : test::ListFolder(wine.Drive("").string())) {
        const std::string ext = fs::path(name).extension().string();
        EXPECT_TRUE(ext == ".EXE" || ext == ".BAT" || ext == ".OUT" || ext == ".ST") << name;
    }
    EXPECT_FALSE(fs::exists(wine.Drive("victim.txt")));
}

// Stored names are Shift-JIS whatever the ANSI code page: on a Windows whose
// code page is not 932 (nor its language Japanese) the Japanese name is
// restored as it reads, and the lines come out in English, as UTF-8.
TEST(StubWineTest, RestoresJapaneseNamesOnAWindowsOfAnotherCodePage) {
    const std::string banner = "<<< KagiRoku: decrypt v1.15 (c) KagiRoku project >>>\r\n";
    const auto created = [](const std::string& path, int size) {
        return "Created file: " + path + " [ " + std::to_string(size) + " ]\r\n";
    };
    WineSession wine("C.UTF-8");
    const std::string names[] = {"表 long name.txt", "ﾊﾝｶｸ.txt", "メモ.txt"};
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string tag = "J" + std::to_string(i);
        MakeContainer(wine.Drive(tag + ".EXE"), names[i], "hello " + tag, "pass");
        wine.Add(tag, tag + ".EXE pass");
    }
    // Format 2's UTF-8 names likewise.
    MakeSealed(wine.Drive("J9.EXE"), "書類 二.txt", "hello J9", "pass");
    wine.Add("J9", "J9.EXE pass");
    // An existing file is named by its Japanese name too.
    MakeContainer(wine.Drive("K.EXE"), "既存.txt", "new", "pass");
    test::WriteFile(wine.Drive("既存.txt"), "old");
    wine.Add("K", "K.EXE pass < NUL");
    wine.Add("U", "K.EXE --help");
    wine.Run();
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string tag = "J" + std::to_string(i);
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(wine.Output(tag), banner + created(wine.Prefix() + names[i], 8));
        EXPECT_EQ(wine.Status(tag), 0);
        EXPECT_EQ(test::ReadFile(wine.Drive(names[i])), "hello " + tag);
    }
    EXPECT_EQ(wine.Output("J9"), banner + created(wine.Prefix() + "書類 二.txt", 8));
    EXPECT_EQ(test::ReadFile(wine.Drive("書類 二.txt")), "hello J9");
    EXPECT_EQ(wine.Output("K"), banner + "Existing file: " + wine.Prefix() + "既存.txt\r\n" +
                                    "Not replaced. To replace it, put /Y after the password.\r\n");
    EXPECT_EQ(wine.Status("K"), 4);
    const std::string usage = wine.Output("U");
    EXPECT_EQ(usage.rfind(banner + "Usage: K.EXE [password [/Y]]\r\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("7 wrong password"), std::string::npos) << usage;
    EXPECT_EQ(wine.Status("U"), 8);
    EXPECT_EQ(test::ReadFile(wine.Drive("既存.txt")), "old");
}

// Format 1's passwords are Shift-JIS on every Windows, as the window stores
// them: on an English Windows (code page 1252) a Japanese password on the
// command line opens its container, and a character Shift-JIS cannot hold
// stands for no other (as a best fit or a '?' would).
TEST(StubWineTest, Format1PasswordsAreShiftJisOnAWindowsOfAnotherCodePage) {
    struct Case {
        std::string stored, given;
        bool opens;
    };
    const Case cases[] = {
        {"鍵パス", "鍵パス", true},
        {"pa?s", "pa汉s", false},
    };
    test::TempFolder dir{"stub-cp1252"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.given);
        const std::string name = "k" + std::to_string(i) + ".txt";
        const fs::path container = dir / ("k" + std::to_string(i) + ".exe");
        MakeContainer(container, name, "hello", c.stored);
        const StubRun run = RunWithInput({"env",
                                          {"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "WINEDEBUG=-all",
                                           "WINEDLLOVERRIDES=mscoree,mshtml=", "wine", container.string(), c.given},
                                          dir.Path(),
                                          "/usr/bin/env"},
                                         "");
        EXPECT_EQ(run.status, c.opens ? 0 : 7) << run.output;
        EXPECT_EQ(fs::exists(dir / name), c.opens) << run.output;
        EXPECT_EQ(run.output.find("Wrong password!") != std::string::npos, !c.opens) << run.output;
    }
}

// Run from a path longer than MAX_PATH, the stub says so and fails.
TEST(StubWineTest, AnOwnPathBeyondMaxPathIsReported) {
    test::TempFolder dir("stub-longpath");
    fs::path folder = dir.Path();
    while (WinePath(folder).size() < 270)
        folder /= std::string(60, 'd');
    fs::create_directories(folder);
    MakeContainer(folder / "c.exe", "f.bin", "hello", "pass");
    const StubRun run = RunWithInput({"wine-run.sh", {(folder / "c.exe").string(), "pass"}, "", KAGIROKU_WINE_RUN}, "");
    EXPECT_EQ(run.output, FromShiftJis(kBanner) + "Own Path Too Long!\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(folder / "f.bin"));
}

TEST(StubWineTest, RefusesWithItsLinesAndStatuses) {
    WineSession wine;
    std::vector<Refusal> refusals = AddRefusals(wine, wine.Prefix());
    // A typed password may be tried three times in all.
    const std::string wrong = kPrompt + "\r\nPassWord Error!\r\n";
    MakeContainer(wine.Drive("T1.EXE"), "T1.BIN", "hello", "pass");
    test::WriteFile(wine.Drive("T1.PW"), "pasS\r\nPass\r\npass\r\n");
    wine.Add("T1", "T1.EXE < T1.PW");
    MakeContainer(wine.Drive("T2.EXE"), "T2.BIN", "hello", "pass");
    test::WriteFile(wine.Drive("T2.PW"), "a1\r\nb2\r\nc3\r\npass\r\n");
    wine.Add("T2", "T2.EXE < T2.PW");
    refusals.push_back({"T2", wrong + wrong + wrong, 7, "", ""});
    // An input that ends before a line gives no password (an empty line would be one).
    MakeContainer(wine.Drive("NP.EXE"), "NP.BIN", "hello", "pass");
    test::WriteFile(wine.Drive("EMPTY.PW"), "");
    wine.Add("NP", "NP.EXE < EMPTY.PW");
    refusals.push_back({"NP", kPrompt + "\r\n" + kNoPasswordLine, 9, "", ""});
    // A format-2 container behind the image: every damage at its end, before scrypt.
    test::WriteFile(wine.Drive("E.EXE"), SealedBytes({"E.BIN", test::PatternText(70000, 3)}));
    const std::vector<DamageCase> table = DamageTable(fs::file_size(wine.Drive("E.EXE")));
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string tag = "E" + std::to_string(i);
        fs::copy_file(wine.Drive("E.EXE"), wine.Drive(tag + ".EXE"));
        ApplyDamage(wine.Drive(tag + ".EXE"), table[i]);
        refusals.push_back({tag, DamageLine(table[i].expected), 3, "", ""});
        wine.Add(tag, tag + ".EXE pass");
    }
    // A quoted password is one argument, by the system's rules.
    MakeContainer(wine.Drive("Q1.EXE"), "Q1.BIN", "hello", "correct horse");
    wine.Add("Q1", "Q1.EXE \"correct horse\"");
    MakeSealed(wine.Drive("Q2.EXE"), "Q2.BIN", "hello", "say \"hi\" \\o/");
    wine.Add("Q2", "Q2.EXE \"say \\\"hi\\\" \\o/\" /Y");
    wine.Run();
    CheckRefusals(wine, refusals);
    EXPECT_EQ(wine.Output("T1"),
              wine.Text(kBanner + wrong + wrong + kPrompt + "\r\n" + ResultLine(wine.Prefix() + "T1.BIN", 5)));
    EXPECT_EQ(wine.Status("T1"), 0);
    for (const char* tag : {"Q1", "Q2"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(wine.Output(tag), wine.Text(kBanner + ResultLine(wine.Prefix() + tag + ".BIN", 5)));
        EXPECT_EQ(wine.Status(tag), 0);
    }
}

// What Wine's console leaves on its terminal: its control sequences dropped
// (a cursor move stands for a blank) and each backspace taking a byte back.
std::string ConsoleText(const std::string& terminal) {
    static const std::regex kMoveRight("\x1b\\[1C"), kControl("\x1b\\[[?0-9;]*[A-Za-z]");
    std::string text;
    for (char c : std::regex_replace(std::regex_replace(terminal, kMoveRight, " "), kControl, "")) {
        if (c != '\b')
            text += c;
        else if (!text.empty())
            text.pop_back();
    }
    return text;
}

// What the stub says before it waits for a key in a console window of its own.
const std::string kPause = "何かキーを押すと閉じます。";

// The usage is asked for with a word typed at a prompt: it never waits for a
// key, even where the console looks like its own.
TEST(StubWineTest, TheUsageDoesNotWaitForAKey) {
    test::TempFolder dir{"stub-usage"};
    MakeContainer(dir / "c.exe", "f.bin", "hello", "pass");
    const StubRun run = RunAtTerminal({"wine-run.sh", {dir / "c.exe", "/?"}, dir.Path(), KAGIROKU_WINE_RUN}, "", "255");
    EXPECT_EQ(run.status, 8) << run.output;
    EXPECT_EQ(run.output.find(kPause), std::string::npos) << run.output;
}

// Started by Wine straight on a terminal, the stub has a console of its own,
// as after a double click: it waits for a key before it ends (the key given
// here once the pause shows).
class StubWineConsoleTest : public ::testing::Test {
protected:
    test::TempFolder dir{"stub-console"};
    const fs::path container = dir / "c.exe";

    StubRun Type(const std::string& keys) {
        return RunAtTerminal({"wine-run.sh", {container.string()}, dir.Path(), KAGIROKU_WINE_RUN}, keys,
                             "PassWord =", {{kPause, "x"}});
    }
    // The password as a word; the keys answer the question about an existing file.
    StubRun Answer(const std::string& keys) {
        return RunAtTerminal({"wine-run.sh", {container.string(), "pass"}, dir.Path(), KAGIROKU_WINE_RUN}, keys,
                             "(y/N)", {{kPause, "x"}});
    }
};

TEST_F(StubWineConsoleTest, ShowsItsLinesAsTextAndOneStarPerTypedByte) {
    MakeContainer(container, "表.txt", "hello", "pass wd");
    const StubRun run = Type(
        "pX\x08"
        "ass w\x08wd\r");
    const std::string text = ConsoleText(run.output);
    EXPECT_EQ(run.status, 0) << text;
    EXPECT_NE(text.find("<<< KagiRoku: 復号化 v1.15 (c) KagiRoku project >>>"), std::string::npos) << text;
    EXPECT_NE(text.find("PassWord = *******\r"), std::string::npos) << text;
    EXPECT_NE(text.find("作成 File: " + WinePath(dir / "表.txt") + " [ 5 ]"), std::string::npos) << text;
    EXPECT_EQ(text.find("pass"), std::string::npos) << text;
    EXPECT_EQ(test::ReadFile(dir / "表.txt"), "hello");
}

// A format-2 password is read as wide characters: one star for each, a
// backspace takes a whole character back, and the Japanese password opens the
// container whatever the console's code page. (Each backspace here comes last
// or before a blank: Wine's terminal reads a backspace and a letter after it
// as one unknown key.)
TEST_F(StubWineConsoleTest, AFormat2PasswordIsTypedAsCharacters) {
    MakeSealed(container, "f.bin", "hello", "パス wd");
    const StubRun run = Type("パスス\x08 wdX\x08\r");
    const std::string text = ConsoleText(run.output);
    EXPECT_EQ(run.status, 0) << text;
    EXPECT_NE(text.find("PassWord = *****\r"), std::string::npos) << text;
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
}

TEST_F(StubWineConsoleTest, AsksBeforeReplacingAnExistingFile) {
    MakeContainer(container, "f.bin", "hello", "pass");
    test::WriteFile(dir / "f.bin", "old");
    StubRun run = Answer("n");
    std::string text = ConsoleText(run.output);
    EXPECT_EQ(run.status, 4) << text;
    EXPECT_NE(text.find("既存 File: " + WinePath(dir / "f.bin") + "\r"), std::string::npos) << text;
    EXPECT_NE(text.find("上書きしますか？ (y/N) N\r"), std::string::npos) << text;
    EXPECT_NE(text.find("上書きしません。"), std::string::npos) << text;
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "old");

    run = Answer("y");
    text = ConsoleText(run.output);
    EXPECT_EQ(run.status, 0) << text;
    EXPECT_NE(text.find("作成 File: " + WinePath(dir / "f.bin") + " [ 5 ]"), std::string::npos) << text;
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
    EXPECT_EQ(test::ListFolder(dir.Path()).size(), 2u);
}

TEST_F(StubWineConsoleTest, CtrlCAtThePromptEndsWithStatus255) {
    MakeContainer(container, "f.bin", "hello", "pass");
    const StubRun run = Type("pa\x03ss\r");
    EXPECT_EQ(run.status, 255) << ConsoleText(run.output);
    EXPECT_EQ(ConsoleText(run.output).find(kPause), std::string::npos) << ConsoleText(run.output);
    EXPECT_FALSE(fs::exists(dir / "f.bin"));
}

// In its own console window the stub waits for a key after its last line,
// failures included; started from a prompt (cmd), or with its input
// redirected, it ends at once.
TEST_F(StubWineConsoleTest, WaitsForAKeyOnlyInAConsoleWindowOfItsOwn) {
    MakeContainer(container, "f.bin", "hello", "pass");
    StubRun run =
        RunAtTerminal({"wine-run.sh", {container.string(), "wrong"}, dir.Path(), KAGIROKU_WINE_RUN}, "x", kPause);
    std::string text = ConsoleText(run.output);
    EXPECT_NE(text.find("PassWord Error!\r\n" + kPause), std::string::npos) << text;
    EXPECT_EQ(run.status, 7) << text;

    // From cmd: the password at the prompt, and the run ends after its line.
    run = RunAtTerminal({"wine-run.sh", {"cmd", "/c", container.string()}, dir.Path(), KAGIROKU_WINE_RUN}, "pass\r",
                        "PassWord =");
    text = ConsoleText(run.output);
    EXPECT_NE(text.find("作成 File: " + WinePath(dir / "f.bin") + " [ 5 ]"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPause), std::string::npos) << text;
    EXPECT_EQ(run.status, 0) << text;
    fs::remove(dir / "f.bin");

    // Its own console for the output, but the password from a file.
    test::WriteFile(dir / "pw", "pass\r\n");
    StubLaunch launch{"wine-run.sh", {container.string()}, dir.Path(), KAGIROKU_WINE_RUN};
    launch.inputFile = (dir / "pw");
    run = RunAtTerminal(launch, "", "作成 File:");
    text = ConsoleText(run.output);
    EXPECT_EQ(text.find(kPause), std::string::npos) << text;
    EXPECT_EQ(run.status, 0) << text;
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
}

}  // namespace
}  // namespace kagiroku::stubtest
