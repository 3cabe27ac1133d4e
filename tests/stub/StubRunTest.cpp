// The stub's console program run on containers written by the engine: the
// restore, where the password comes from, and every line of its failure table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <random>

#include "StubProcess.h"
#include "StubTestFiles.h"
#include "engine/format1/Cipher.h"
#include "stub/Stub.h"

namespace kagiroku::stubtest {
namespace {

const std::string kPrompt = "PassWord = ";
const std::string kPasswordError = "PassWord Error!\r\n";
const std::string kSizeError = "Size Error!\r\n";
const std::string kFileNameError = "FileName Error!\r\n";
const std::string kDataError = "Data Error!\r\n";

class StubRunTest : public ::testing::Test {
protected:
    test::TempFolder dir{"stub-run"};
    const fs::path container = dir / "c.exe";

    StubRun Run(const std::vector<std::string>& words, const fs::path& own = {}) {
        return RunWithInput({own.empty() ? container.string() : own.string(), words, ""}, "");
    }
    StubRun Prompt(const std::string& input) { return RunWithInput({container.string(), {}, ""}, input); }
    // Names in the folder other than the container.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> names = test::ListFolder(dir.Path());
        names.erase(std::remove(names.begin(), names.end(), container.filename().string()), names.end());
        return names;
    }
};

TEST_F(StubRunTest, RestoresBodiesAroundTheBlockSizeByteForByte) {
    struct Case {
        size_t size, passwordLength;
    } cases[] = {
        {1, 4},     {3, 10},     {8, 8},     {10239, 8},   {10240, 9}, {10241, 40},
        {10242, 4}, {10243, 10}, {20479, 9}, {20480, 255}, {20481, 4}, {30722, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", password " + std::to_string(c.passwordLength));
        const std::string data = test::PatternText(c.size, static_cast<uint32_t>(c.size));
        const std::string password = TestPassword(c.passwordLength);
        MakeContainer(container, "f.bin", data, password);
        const StubRun run = Run({password});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, kBanner + ResultLine((dir / "f.bin"), c.size));
        EXPECT_TRUE(test::ReadFile(dir / "f.bin") == data);
        fs::remove(dir / "f.bin");
    }
}

TEST_F(StubRunTest, TakesThePasswordFromTheFirstOfSeveralWords) {
    MakeContainer(container, "f.bin", "hello", "first");
    const StubRun run = Run({"first", "second", "third"});
    EXPECT_EQ(run.output, kBanner + ResultLine((dir / "f.bin"), 5));
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
}

TEST_F(StubRunTest, BlanksBelongToThePasswordOnlyAtThePrompt) {
    MakeContainer(container, "f.bin", "hello", " ab cd ");
    EXPECT_EQ(Run({"ab", "cd"}).output, kBanner + kPasswordError);
    EXPECT_TRUE(OtherFiles().empty());

    const StubRun run = Prompt(" ab cd \r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kBanner + kPrompt + "\r\n" + ResultLine((dir / "f.bin"), 5));
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
}

TEST_F(StubRunTest, APromptLineEndsAtCarriageReturnLineFeedEndMarkOrEndOfInput) {
    const std::string password = TestPassword(255);
    MakeContainer(container, "f.bin", "hello", password);
    const std::string inputs[] = {
        password + "\r\n", password + "\rrest",
        password + "\n",   password + "\x1a" + "rest",
        password,          password + "beyond 255 bytes\r\n",
    };
    for (const std::string& input : inputs) {
        const StubRun run = Prompt(input);
        EXPECT_EQ(run.output, kBanner + kPrompt + "\r\n" + ResultLine((dir / "f.bin"), 5))
            << input.substr(password.size());
        fs::remove(dir / "f.bin");
    }
    // An empty line is a wrong password; the prompt comes again and meets
    // the end of the input. No line at all is no password.
    EXPECT_EQ(Prompt("\r\n").output, kBanner + kPrompt + "\r\n" + kPasswordError + kPrompt + "\r\n");
    const StubRun none = Prompt("");
    EXPECT_EQ(none.output, kBanner + kPrompt + "\r\n" + kNoPasswordLine);
    EXPECT_EQ(none.status, 9);
}

// A typed password may be tried three times in all (a line ends at CR, LF or
// CR LF); one given as a word gets one try. A wrong one ends with status 7.
TEST_F(StubRunTest, ATypedPasswordMayBeRetriedAGivenOneNot) {
    MakeContainer(container, "f.bin", "hello", "pass");
    const std::string wrong = kPrompt + "\r\n" + kPasswordError;
    struct Case {
        std::string input;
        std::string after;  // what follows the banner
        int status;
    } cases[] = {
        {"pasS\r\npass\r\n", wrong + kPrompt + "\r\n" + ResultLine(dir / "f.bin", 5), 0},
        {"a1\r\nb2\nc3\rpass\r\n", wrong + wrong + wrong, 7},
        {"pasS\r\n", wrong + kPrompt + "\r\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const StubRun run = Prompt(c.input);
        EXPECT_EQ(run.output, kBanner + c.after);
        EXPECT_EQ(run.status, c.status);
        fs::remove(dir / "f.bin");
    }
    const StubRun given = RunWithInput({container.string(), {"pasS"}, ""}, "pass\r\n");
    EXPECT_EQ(given.output, kBanner + kPasswordError);
    EXPECT_EQ(given.status, 7);
    EXPECT_TRUE(OtherFiles().empty());
}

// /?, -h and --help as the first word print the usage, ask for nothing and
// end with 8.
TEST_F(StubRunTest, HelpWordsPrintTheUsage) {
    MakeContainer(container, "f.bin", "hello", "pass");
    for (const char* word : {"/?", "-h", "--help"}) {
        SCOPED_TRACE(word);
        const StubRun run = RunWithInput({container.string(), {word, "/Y"}, ""}, "pass\r\n");
        EXPECT_EQ(run.output.rfind(kBanner + ToShiftJis("使い方: ") + "c.exe [", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("7 " + ToShiftJis("パスワードが違う")), std::string::npos) << run.output;
        EXPECT_EQ(run.status, 8);
        EXPECT_TRUE(OtherFiles().empty());
    }
    // Only the whole word: a password that starts like one is a password.
    MakeContainer(container, "f.bin", "hello", "-help");
    EXPECT_EQ(Run({"-help"}).status, 0);
}

TEST_F(StubRunTest, ATerminalShowsOneStarPerByteAndBackspaceTakesOneBack) {
    MakeContainer(container, "f.bin", "hello", "pass wd");
    // Backspace on nothing does nothing; DEL and BS each remove one byte.
    const StubRun run = RunAtTerminal({container.string(), {}, ""},
                                      "\x7fpX\x7f"
                                      "asY\bs wd\r");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kBanner + kPrompt + "**\b \b***\b \b****\r\n" + ResultLine((dir / "f.bin"), 5));
    EXPECT_EQ(run.output.find("pass"), std::string::npos);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
}

TEST_F(StubRunTest, CtrlCAtTheTerminalPromptEndsWithStatus255) {
    MakeContainer(container, "f.bin", "hello", "pass");
    const StubRun run = RunAtTerminal({container.string(), {}, ""}, "pa\x03ss\r");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.output, kBanner + kPrompt + "**");
    EXPECT_TRUE(OtherFiles().empty());
}

// The output is written under a name of the stub's own and renamed when whole;
// a name of that kind that is taken (here by a FIFO, which must not be opened)
// is passed over and left as it was.
TEST_F(StubRunTest, WritesThroughAFileOfItsOwnThatOnlyItsOwnerMayRead) {
    MakeContainer(container, "f.bin", "hello", "pass");
    ASSERT_EQ(mkfifo((dir / "~KAGI000.~@@").c_str(), 0644), 0);
    const StubRun run = Run({"pass"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kBanner + ResultLine((dir / "f.bin"), 5));
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
    struct stat st {};
    ASSERT_EQ(stat((dir / "f.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(fs::is_fifo(dir / "~KAGI000.~@@"));
    fs::remove(dir / "~KAGI000.~@@");
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
}

// A write that fails halfway (the file size limit) removes the stub's own file
// and leaves the file of the stored name as it was.
TEST_F(StubRunTest, AFailedWriteLeavesTheOldFileAndNoFileOfItsOwn) {
    MakeContainer(container, "f.bin", test::PatternText(50000, 1), "pass");
    test::WriteFile(dir / "f.bin", "the old file");
    StubLaunch launch{container.string(), {"pass", "/Y"}, ""};
    launch.fileSizeLimit = 30000;
    const StubRun run = RunWithInput(launch, "");
    EXPECT_EQ(run.output, kBanner + "I/O Error! (" + std::to_string(EFBIG) + ")\r\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "the old file");
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
}

// An existing file of the stored name is replaced only on /Y after the
// password or on Y typed at the console; otherwise it stays, nothing else is
// written, and the run ends with 4.
// Interrupted while it writes (SIGINT as from Ctrl-C), the stub removes its
// own file and ends with 255; the file of the stored name stays as it was.
TEST_F(StubRunTest, AnInterruptedRestoreLeavesTheOldFileAndNoFileOfItsOwn) {
    MakeContainer(container, "f.bin", test::PatternText(64 << 20, 1), "pass");
    test::WriteFile(dir / "f.bin", "the old file");
    const StubRun run = RunAndInterrupt({container.string(), {"pass", "/Y"}, ""}, (dir / "~KAGI000.~@@"));
    EXPECT_EQ(run.output, kBanner);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "the old file");
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
}

TEST_F(StubRunTest, AnExistingFileIsReplacedOnlyWithConsent) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        std::string input;  // piped to standard input; "" and atTerminal: keys typed
        bool atTerminal;
        std::string after;  // what follows the line naming the existing file
        int status;
    } cases[] = {
        {"piped input", {"pass"}, "", false, kKeptRedirectedLine, 4},
        {"piped Y", {"pass"}, "Y\r\n", false, kKeptRedirectedLine, 4},
        {"/Y", {"pass", "/Y"}, "", false, "", 0},
        {"/y after other words", {"pass", "x", "/y"}, "", false, "", 0},
        {"/Y as the password", {"/Y"}, "", false, "", -1},
        {"y at the console", {"pass"}, "y", true, kReplaceQuestion + "Y\r\n", 0},
        {"n at the console", {"pass"}, "n", true, kReplaceQuestion + "N\r\n" + kKeptLine, 4},
        {"Enter at the console", {"pass"}, "\r", true, kReplaceQuestion + "N\r\n" + kKeptLine, 4},
        {"Ctrl-C at the console", {"pass"}, "\x03", true, kReplaceQuestion, 255},
    };
    const std::string path = (dir / "f.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeContainer(container, "f.bin", "hello", "pass");
        test::WriteFile(dir / "f.bin", "an older and longer file");
        const StubLaunch launch{container.string(), c.words, ""};
        const StubRun run =
            c.atTerminal ? RunAtTerminal(launch, c.input, kReplaceQuestion) : RunWithInput(launch, c.input);
        if (c.status == -1) {  // the first word is always the password
            EXPECT_EQ(run.output, kBanner + kPasswordError);
            EXPECT_EQ(test::ReadFile(dir / "f.bin"), "an older and longer file");
            continue;
        }
        const bool replaced = c.status == 0;
        EXPECT_EQ(run.output, kBanner + (c.words.size() > 1 ? "" : ExistingLine(path)) + c.after +
                                  (replaced ? ResultLine(path, 5) : ""));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(test::ReadFile(dir / "f.bin"), replaced ? "hello" : "an older and longer file");
        EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
    }
}

// A password typed at the prompt from a pipe leaves no console to ask.
TEST_F(StubRunTest, APipedPasswordKeepsAnExistingFile) {
    MakeContainer(container, "f.bin", "hello", "pass");
    test::WriteFile(dir / "f.bin", "old");
    const StubRun run = Prompt("pass\r\ny\r\n");
    EXPECT_EQ(run.output, kBanner + kPrompt + "\r\n" + ExistingLine((dir / "f.bin")) + kKeptRedirectedLine);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "old");
}

// The own path comes from outside the container; its control bytes reach the
// terminal only as text.
TEST_F(StubRunTest, ControlBytesInPrintedPathsAreEscaped) {
    const fs::path folder = dir / "a\x1b[2Jb\x7f";
    fs::create_directory(folder);
    MakeContainer(folder / "c.exe", "f.bin", "hello", "pass");
    const std::string shown = (dir / "a\\x1b[2Jb\\x7f") + "/f.bin";
    StubRun run = Run({"pass"}, folder / "c.exe");
    EXPECT_EQ(run.output, kBanner + ResultLine(shown, 5));
    EXPECT_EQ(test::ReadFile(folder / "f.bin"), "hello");
    run = RunWithInput({(folder / "c.exe").string(), {"pass"}, ""}, "");
    EXPECT_EQ(run.output, kBanner + ExistingLine(shown) + kKeptRedirectedLine);
}

// Only regular files are replaced: a FIFO (which an open would wait on) or a
// directory under the stored name is refused unopened, and a symbolic link is
// replaced itself, never written through.
TEST_F(StubRunTest, OnlyARegularFileOrALinkIsReplacedAndALinkIsNotFollowed) {
    MakeContainer(container, "f.bin", "hello", "pass");
    ASSERT_EQ(mkfifo((dir / "f.bin").c_str(), 0644), 0);
    StubRun run = Run({"pass", "/Y"});
    EXPECT_EQ(run.output, kBanner + "Create Error! " + (dir / "f.bin") + "\r\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(fs::is_fifo(dir / "f.bin"));
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
    fs::remove(dir / "f.bin");

    test::TempFolder elsewhere("stub-elsewhere");
    test::WriteFile(elsewhere / "target", "not to be written through");
    fs::create_symlink(elsewhere / "target", dir / "f.bin");
    run = Run({"pass"});
    EXPECT_EQ(run.output, kBanner + ExistingLine((dir / "f.bin")) + kKeptRedirectedLine);
    EXPECT_TRUE(fs::is_symlink(dir / "f.bin"));
    run = Run({"pass", "/Y"});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(fs::is_symlink(dir / "f.bin"));
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "hello");
    EXPECT_EQ(test::ReadFile(elsewhere / "target"), "not to be written through");
}

// A 254-byte name fits the 255-byte output path only beside an own path
// without a directory: the file goes to the current folder.
TEST_F(StubRunTest, NameLength254IsRestoredAndTheNextByteIsRefused) {
    const std::string name254(254, 'n');
    MakeContainer(container, name254, "hello", "pass");
    StubRun run = RunWithInput({"c.exe", {"pass"}, dir.Path()}, "");
    EXPECT_EQ(run.output, kBanner + ResultLine(name254, 5));
    EXPECT_EQ(test::ReadFile(dir / name254), "hello");

    MakeContainer(container, name254 + "n", "hello", "pass");
    run = RunWithInput({"c.exe", {"pass"}, dir.Path()}, "");
    EXPECT_EQ(run.output, kBanner + kPasswordError);
}

TEST_F(StubRunTest, AShiftJisNameWithTrailByte5CIsRestoredAsOneName) {
    MakeContainer(container, "表.txt", "hello", "pass");  // CP932 95 5C
    EXPECT_EQ(Run({"pass"}).output, kBanner + ResultLine((dir / "\x95\x5c.txt"), 5));
    EXPECT_EQ(test::ReadFile(dir / "\x95\x5c.txt"), "hello");
}

TEST_F(StubRunTest, AnEmptyBodyGivesAnEmptyFile) {
    MakeContainer(container, "f.bin", "x", "pass");
    std::string bytes = test::ReadFile(container);
    bytes.erase(bytes.size() - 4, 1);  // the one body byte, just before the trailer
    test::WriteFile(container, bytes);
    EXPECT_EQ(Run({"pass"}).output, kBanner + ResultLine((dir / "f.bin"), 0));
    EXPECT_TRUE(fs::exists(dir / "f.bin"));
    EXPECT_EQ(fs::file_size(dir / "f.bin"), 0u);
}

struct Failure {
    const char* what;
    std::function<void(const fs::path&)> damage;  // applied to a container of "f.bin" under "pass"
    std::vector<std::string> words;
    std::string line;  // what follows the banner
    int status;
};

TEST_F(StubRunTest, EachFailureEndsWithItsLineAndStatusAndWritesNothing) {
    const size_t stub = StubImage().size();
    const auto stubSize = [](size_t value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    };
    const auto foreign = [](std::function<void(const fs::path&)> damage) {
        return [damage](const fs::path& c) {
            MakeForeign(c);
            damage(c);
        };
    };
    const Failure failures[] = {
        {"stub size 0", foreign([&](const fs::path& c) { Patch(c, -2, stubSize(0)); }), {"pass"}, kSizeError, 3},
        {"stub size = file size",
         foreign([&](const fs::path& c) { Patch(c, -2, stubSize(fs::file_size(c))); }),
         {"pass"},
         kSizeError,
         3},
        {"stub size above file size",
         foreign([&](const fs::path& c) { Patch(c, -2, stubSize(0xFFFF)); }),
         {"pass"},
         kSizeError,
         3},
        {"wrong password", [](const fs::path&) {}, {"pasS"}, kPasswordError, 7},
        {"password length", [](const fs::path&) {}, {"passw"}, kPasswordError, 7},
        // The password opens KeyCheck: the length byte is what changed.
        {"password length byte", [](const fs::path& c) { Patch(c, -3, "\x05"); }, {"pass"}, kEndDamagedLine, 3},
        {"password length byte, wrong password",
         [](const fs::path& c) { Patch(c, -3, "\x05"); },
         {"passw"},
         kPasswordError,
         7},
        {"magic", [&](const fs::path& c) { Patch(c, stub, "k"); }, {"pass"}, DamageLine({Damage::kChanged, stub}), 3},
        {"magic behind a stub of another make",
         foreign([&](const fs::path& c) { Patch(c, stub + 16, "k"); }),
         {"pass"},
         kPasswordError,
         7},
        {"name length 0",
         [&](const fs::path& c) { Patch(c, stub + 17, std::string(1, '\0')); },
         {"pass"},
         kPasswordError,
         7},
        {"name length 255", [&](const fs::path& c) { Patch(c, stub + 17, "\xff"); }, {"pass"}, kPasswordError, 7},
        {"body shorter than the trailer says",
         [&](const fs::path& c) { Patch(c, stub + 17, std::string(1, 5 + 5 + 1)); },
         {"pass"},
         kDataError,
         3},
        {"header reaching into the trailer",
         foreign([&](const fs::path& c) { Patch(c, -2, stubSize(fs::file_size(c) - 3)); }),
         {"pass"},
         "I/O Error! (100)\r\n",
         1},
        {"file of two bytes", [](const fs::path& c) { test::WriteFile(c, "MZ"); }, {"pass"}, "I/O Error! (100)\r\n", 1},
        {"the image alone",
         [&](const fs::path& c) { test::WriteFile(c, StubImage()); },
         {"pass"},
         DamageLine({Damage::kCut, stub}),
         3},
        {"own file missing", [](const fs::path& c) { fs::remove(c); }, {"pass"}, "I/O Error! (2)\r\n", 1},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        MakeContainer(container, "f.bin", "hello", "pass");
        f.damage(container);
        const StubRun run = Run(f.words);
        EXPECT_EQ(run.output, kBanner + f.line);
        EXPECT_EQ(run.status, f.status);
        EXPECT_TRUE(OtherFiles().empty());
    }
}

// A cut, bytes appended or a changed trailer are damage with their place,
// said before any password is asked (a right one, a wrong one, or none).
TEST_F(StubRunTest, TheImagesOwnSizeTellsACutAnExtensionOrAChangedTrailer) {
    const std::string data(30000, 'd');
    MakeContainer(container, "f.bin", data, "pass");
    const size_t size = fs::file_size(container);
    const std::string whole = test::ReadFile(container);
    for (const DamageCase& d : DamageTable(size)) {
        SCOPED_TRACE(d.what);
        test::WriteFile(container, whole);
        ApplyDamage(container, d);
        for (const std::vector<std::string>& words : {std::vector<std::string>{"pass"}, {"wrong"}, {}}) {
            const StubRun run = RunWithInput({container.string(), words, ""}, "pass\r\n");
            EXPECT_EQ(run.output, kBanner + DamageLine(d.expected));
            EXPECT_EQ(run.status, 3);
        }
        EXPECT_TRUE(OtherFiles().empty());
    }
}

// A quoted argument is one argument, by the rules of Windows programs; an
// unquoted command line splits at its blanks as before.
TEST_F(StubRunTest, AQuotedPasswordIsOneArgument) {
    struct Case {
        std::string tail, password;
    } cases[] = {
        {"\"correct horse\"", "correct horse"},
        {"correct\" \"horse /Y", "correct horse"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"a\\\"b", "a\"b"},
        {"a\\\\\"b c\"", "a\\b c"},
        {"C:\\dir\\", "C:\\dir\\"},
        {"\x95\x5c\"x y\"", "\x95\x5cx y"},  // 表 ends in 0x5C, which escapes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        unsigned char word[STUB_TEXT_MAX];
        uint32_t length = 0;
        const char* tail = c.tail.c_str();
        ASSERT_TRUE(NextArgument(&tail, word, &length, 1));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(word), length), c.password);
    }
    EXPECT_TRUE(ReplaceAgreed("\"a b\" /Y", 1));
    EXPECT_FALSE(ReplaceAgreed("\"a /Y\"", 1));
    EXPECT_TRUE(UsageAsked("  \"/?\""));

    MakeContainer(container, "f.bin", "hello", "correct horse");
    const StubRun run = Run({"\"correct", "horse\""});
    EXPECT_EQ(run.output, kBanner + ResultLine(dir / "f.bin", 5));
    EXPECT_EQ(run.status, 0);
}

TEST_F(StubRunTest, UnsafeStoredNamesAreRefusedAndNothingIsWritten) {
    const std::string names[] = {
        "..", "a\\b.txt", "C:autoexec.bat", "../f.bin", "f\x01.bin", "x\x95", "\x95\x0a.txt",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        MakeContainer(container, std::string(name.size(), 'n'), "hello", "pass");
        ReplaceStoredName(container, "pass", name);
        const StubRun run = Run({"pass"});
        EXPECT_EQ(run.output, kBanner + kFileNameError);
        EXPECT_EQ(run.status, 3);
        EXPECT_TRUE(OtherFiles().empty());
        EXPECT_FALSE(fs::exists(dir / "../f.bin"));
    }
}

// The name is read right after NameLength, where the file ends: nothing comes.
// KeyCheck's last two bytes and NameLength double as the trailer.
TEST_F(StubRunTest, ANameThatCannotBeReadIsAFileNameError) {
    std::mt19937 random(7);
    std::string password, keyCheck;
    for (int tries = 0; tries < 100000; ++tries) {
        password.assign(4 + random() % 9, ' ');
        for (char& c : password)
            c = static_cast<char>(0x21 + random() % 94);
        keyCheck = "KagiRoku";
        EncipherBlock(password, reinterpret_cast<uint8_t*>(keyCheck.data()), 8);
        if (static_cast<uint8_t>(keyCheck[6]) == password.size()) break;
    }
    ASSERT_EQ(static_cast<uint8_t>(keyCheck[6]), password.size());
    const size_t stubSize = 0x100 + static_cast<uint8_t>(keyCheck[7]);
    test::WriteFile(container, std::string(stubSize, 'S') + "KagiRoku\x0a" + keyCheck + "\x01");
    const StubRun run = Run({password});
    EXPECT_EQ(run.output, kBanner + kFileNameError);
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(StubRunTest, AnOutputNamingTheStubsOwnFileIsRefused) {
    const fs::path self = dir / "self.exe";
    MakeContainer(self, "self.exe", "hello", "pass");
    const std::string before = test::ReadFile(self);
    const StubRun run = Run({"pass"}, self);
    EXPECT_EQ(run.output, kBanner + "Same File Error! " + self.string() + "\r\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(test::ReadFile(self) == before);
}

TEST_F(StubRunTest, AnOutputThatCannotBeCreatedIsReported) {
    MakeContainer(container, "sub", "hello", "pass");
    fs::create_directory(dir / "sub");
    StubRun run = Run({"pass"});
    EXPECT_EQ(run.output, kBanner + "Create Error! " + (dir / "sub") + "\r\n");
    EXPECT_EQ(run.status, 2);

    // A path beyond 255 bytes is refused whole rather than cut to another name.
    const std::string name(250, 'n');
    MakeContainer(container, name, "hello", "pass");
    run = Run({"pass"});
    EXPECT_EQ(run.output, kBanner + "Create Error! " + (dir / name) + "\r\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(fs::exists(dir / name));
}

}  // namespace
}  // namespace kagiroku::stubtest
