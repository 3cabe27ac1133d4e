// Both container formats through the workflow: the format box, both readers,
// format 2's own failures, the progress dialog and Cancel, and format 1's size limit.
#include "WorkflowFixture.h"

#include <algorithm>
#include <cstdint>

#include "engine/format1/Container.h"
#include "engine/format/ContainerLayout.h"
#include "engine/files/FileNames.h"
#include "engine/format2/SealedContainer.h"
#include "engine/testing/SealedTesting.h"
#include "tests/support/StringStreams.h"

namespace kagiroku::test {
namespace {

using Formats = WorkflowTest;

const std::string Text = "KagiRoku keeps this text safe.\n";
const std::string KeyStatus = "ﾊﾟｽﾜｰﾄﾞから鍵を作成中...";
const std::string CancelledResult = "中止しました！\rﾌｧｲﾙは作成していません";

std::string Success(int64_t size) { return "作成成功です！　Size : " + std::to_string(size); }

// Bytes that no compressor shrinks much and that span many progress reports.
std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

std::string SealedOf(const std::string& source, const std::string& output, const std::string& password) {
    SealOptions options;
    options.logN = WorkflowTest::FastKdfCost;
    EXPECT_EQ(EncryptSealed(source, output, password, options, false).status, EngineStatus::Ok);
    return output;
}

// The format box picks the writer; decrypting and checking read either format
// by its content, and the dialog names what runs (format 2 first derives its key).
TEST_F(Formats, TheNewFormatBoxChoosesTheWriterAndBothReadBack) {
    struct Case {
        bool newFormat;
        bool executable;
    };
    std::vector<Case> cases = {{false, false}, {true, false}};
#ifdef KAGIROKU_UI_HAS_STUB
    cases.push_back({true, true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.newFormat ? "format 2" : "format 1") + (c.executable ? ", executable" : ""));
        TempFolder here;
        const std::string source = here / "a.txt";
        WriteFile(source, Text);
        const std::string output = here / (c.executable ? "a.exe" : "a.&xt");
        boxes.calls.clear();
        progress.reports.clear();
        w.Check(CheckTag::NewFormat, c.newFormat);
        w.Check(CheckTag::MakeExecutable, c.executable);
        Encrypt(source, output, "pass");
        wf.Run();

        bool executable = false;
        ASSERT_EQ(IsSealedContainer(output, executable), c.newFormat);
        if (c.newFormat) {
            EXPECT_EQ(executable, c.executable);
            SealedHeaderInfo info;
            ASSERT_EQ(ReadSealedHeader(output, info).status, EngineStatus::Ok);
            EXPECT_EQ(info.logN, FastKdfCost);
            EXPECT_EQ(progress.Statuses(), (std::vector<std::string>{KeyStatus, "暗号化中..."}));
        } else {
            EXPECT_EQ(progress.Statuses(), std::vector<std::string>{"暗号化中..."});
        }
        EXPECT_EQ(progress.runs.back().fileName, source);
        EXPECT_EQ(OnlyBox().text.rfind(output + "\r\r作成成功です！　Size : ", 0), 0u) << OnlyBox().text;
        EXPECT_EQ(ListFolder(here.Path()), (std::vector<std::string>{ExtractFileName(output), "a.txt"}));

        // Check, then decrypt back.
        std::remove(source.c_str());
        boxes.calls.clear();
        progress.reports.clear();
        Decrypt(output, "pass");
        wf.CheckContainerPassword();
        EXPECT_EQ(OnlyBox().text, "ﾌｧｲﾙ名： a.txt\r\rﾌｧｲﾙSize： " + std::to_string(Text.size()));
        EXPECT_EQ(ListFolder(here.Path()), std::vector<std::string>{ExtractFileName(output)});
        boxes.calls.clear();
        progress.reports.clear();
        wf.Run();
        EXPECT_EQ(OnlyBox().text, source + "\r\r" + Success(static_cast<int64_t>(Text.size())));
        EXPECT_EQ(ReadFile(source), Text);
        EXPECT_EQ(progress.Statuses(), c.newFormat ? (std::vector<std::string>{KeyStatus, "復号化中..."})
                                                   : std::vector<std::string>{"復号化中..."});
    }
}

// Names outside Shift-JIS go through format 2 both ways, password and all,
// and come back under their own names (plain and executable containers).
TEST_F(Formats, FormatTwoKeepsNamesAndPasswordsOutsideShiftJis) {
    std::vector<bool> executables = {false};
#ifdef KAGIROKU_UI_HAS_STUB
    executables.push_back(true);
#endif
    const std::string password = "clé \xF0\x9F\x94\x91";
    for (const bool executable : executables) {
        for (const std::string name : {"café.txt", "naïve résumé.pdf", "这个.txt", "\xF0\x9F\x98\x80.txt"}) {
            SCOPED_TRACE(name + (executable ? " (executable)" : ""));
            TempFolder here;
            const std::string source = here / name;
            WriteFile(source, Text);
            const std::string output = ChangeFileExt(source, executable ? ".exe" : ".&xt");
            boxes.calls.clear();
            w.Check(CheckTag::NewFormat, true);
            w.Check(CheckTag::MakeExecutable, executable);
            Encrypt(source, output, password);
            wf.Run();
            ASSERT_EQ(OnlyBox().text.rfind(output + "\r\r作成成功です！", 0), 0u) << OnlyBox().text;

            WriteFile(source, "");
            boxes.calls.clear();
            Decrypt(output, password);
            wf.CheckContainerPassword();
            EXPECT_EQ(OnlyBox().text, "ﾌｧｲﾙ名： " + name + "\r\rﾌｧｲﾙSize： " + std::to_string(Text.size()));
            boxes.calls.clear();
            // The empty file of that name is replaced only when the user says so.
            boxes.answers = {BoxResult::Yes};
            wf.Run();
            EXPECT_EQ(boxes.calls.back().text, source + "\r\r" + Success(static_cast<int64_t>(Text.size())));
            EXPECT_EQ(ReadFile(source), Text);
            EXPECT_EQ(ListFolder(here.Path()), (std::vector<std::string>{ExtractFileName(output), name}));
        }
    }
}

// Format 2 tells its failures apart, each in its own words, and writes nothing.
TEST_F(Formats, FormatTwoFailuresHaveTextsOfTheirOwn) {
    TempFolder source;
    const std::string plain = source / "a.txt";
    WriteFile(plain, Noise(200000));
    const std::string good = SealedOf(plain, dir / "good.kr2", "pass");
    const std::string bytes = ReadFile(good);
    // A byte of the second chunk changed: the damage is found where that chunk starts.
    const int64_t nameBlock = static_cast<unsigned char>(bytes[KR2_NAME_BLOCK_SIZE_OFFSET]) |
                              static_cast<unsigned char>(bytes[KR2_NAME_BLOCK_SIZE_OFFSET + 1]) << 8;
    const int64_t secondChunk = KR2_CLEAR_HEADER_SIZE + nameBlock + KR2_SEALED_CHUNK_SIZE;
    std::string damaged = bytes;
    damaged[static_cast<std::size_t>(secondChunk) + 100] ^= 1;
    std::string newer = bytes;
    newer[KR2_VERSION_OFFSET] = 3;
    std::string header = bytes;
    header[KR2_SALT_OFFSET] ^= 1;
    const std::string damagedFile = File("damaged.kr2", damaged), newerFile = File("newer.kr2", newer);
    // Cut inside the second chunk, and with a byte appended.
    const std::string cutFile = File("cut.kr2", bytes.substr(0, static_cast<std::size_t>(secondChunk) + 10));
    const std::string appendedFile = File("appended.kr2", bytes + "x");
    const std::string headerFile = File("header.kr2", header);
    const std::vector<std::string> before = ListFolder(dir.Path());

    struct Case {
        std::string container, password, text;
        bool focusesPassword;
    };
    const Case cases[] = {
        {good, "wrong", "パスワードが違います!", true},
        {damagedFile, "pass", "ﾌｧｲﾙが壊れています! (" + std::to_string(secondChunk) + " ﾊﾞｲﾄ目)", false},
        {newerFile, "pass", "新しい版のKagiRokuで作られたﾌｧｲﾙです!", false},
        {cutFile, "pass", "ﾌｧｲﾙが壊れています! (" + std::to_string(secondChunk) + " ﾊﾞｲﾄ目)", false},
        {appendedFile, "pass", "", false},
        {headerFile, "pass", "ﾍｯﾀﾞが壊れています!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        boxes.calls.clear();
        w.focus.clear();
        Decrypt(c.container, c.password);
        wf.Run();
        // Appended data: damage named by its byte, whichever the engine finds.
        const std::string said = OnlyBox().text;
        if (c.text.empty())
            EXPECT_EQ(said.rfind("\r\r作成ﾌｧｲﾙが壊れています! (", 0), 0u) << said;
        else
            EXPECT_EQ(said, "\r\r作成" + c.text);
        EXPECT_EQ(w.LastFocusIs(Field::Password), c.focusesPassword);
        EXPECT_TRUE(w.List(Field::Container).empty());
        EXPECT_EQ(ListFolder(dir.Path()), before);
        // The check reads every chunk and says the same, writing nothing.
        boxes.calls.clear();
        wf.CheckContainerPassword();
        EXPECT_EQ("\r\r作成" + OnlyBox().text, said);
        EXPECT_EQ(ListFolder(dir.Path()), before);
        EXPECT_EQ(OnlyBox().caption, "復号化ﾌｧｲﾙ名");
    }
}

// A stored name that another writer may store but that would name another
// file, a device or hide what it is, is refused by the window's reader on
// every system, and nothing is written under it or any other name.
TEST_F(Formats, UnsafeStoredNamesAreRefusedAndNothingIsWritten) {
    std::vector<std::string> names = {"victim.txt.",
                                      "victim.txt ",
                                      "CON",
                                      "NUL.txt",
                                      "COM1",
                                      "conin$",
                                      "a\xc2\x9b"
                                      "2J",
                                      "evil\xe2\x80\xaetxt.exe",
                                      "\xef\xbb\xbf"
                                      "a.txt"};
#ifdef _WIN32
    // Names that mean another file or a device here (written before the
    // portable rule): refused where Windows cannot hold them as written.
    names.insert(names.end(), {"a<b>c", "a?*|\"", "COM\xc2\xb9", " CON"});
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        StringSource in(Text);
        StringSink out;
        ASSERT_EQ(SealStreamWithAnyName(in, out, "pass", name, FastKdfCost).status, EngineStatus::Ok);
        const std::string container = File("unsafe.kr2", out.bytes);
        const std::vector<std::string> before = ListFolder(dir.Path());
        boxes.calls.clear();
        Decrypt(container, "pass");
        wf.Run();
        EXPECT_EQ(OnlyBox().text, "\r\r作成ﾌｧｲﾙ名 エラー!");
        EXPECT_EQ(ListFolder(dir.Path()), before);
    }
}

// Cancel, at the first report and later, leaves no file and no history: not
// the output, not a temporary file, not the archive of a compression.
TEST_F(Formats, CancelLeavesNothing) {
    const std::string big = Noise(3 << 20);
    struct Case {
        const char* what;
        bool decrypt, newFormat;
    };
    const Case cases[] = {{"encrypt, format 1", false, false},
                          {"encrypt, format 2", false, true},
                          {"decrypt, format 1", true, false},
                          {"decrypt, format 2", true, true}};
    for (const Case& c : cases) {
        for (const int cancelAt : {0, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", cancelled at report " + std::to_string(cancelAt));
            TempFolder here;
            const std::string source = here / "big.bin";
            WriteFile(source, big);
            const std::string container = here / "big.&in";
            w.Check(CheckTag::NewFormat, c.newFormat);
            if (c.decrypt) {
                Encrypt(source, container, "pass");
                wf.Run();
                std::remove(source.c_str());
                Decrypt(container, "pass");
            } else {
                Encrypt(source, container, "pass");
            }
            const std::vector<std::string> before = ListFolder(here.Path());
            const std::size_t histories = w.List(Field::Container).size();
            boxes.calls.clear();
            progress.cancelAt = cancelAt;
            wf.Run();
            progress.cancelAt = -1;
            EXPECT_EQ(OnlyBox().text, container + "\r\r" + CancelledResult);
            EXPECT_EQ(ListFolder(here.Path()), before);
            EXPECT_EQ(w.List(Field::Container).size(), histories);
        }
    }
}

// A restore that the user allowed to replace a file, then cancelled, leaves
// the old file as it was.
TEST_F(Formats, CancelledReplaceKeepsTheOldFile) {
    const std::string source = File("a.bin", Noise(2 << 20));
    w.Check(CheckTag::NewFormat);
    Encrypt(source, dir / "a.&in", "pass");
    wf.Run();
    WriteFile(source, "the newer file");
    boxes.calls.clear();
    boxes.answers = {BoxResult::Yes};
    progress.cancelAt = 1;
    Decrypt(dir / "a.&in", "pass");
    wf.Run();
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, dir / "a.&in" + "\r\r" + CancelledResult);
    EXPECT_EQ(ReadFile(source), "the newer file");
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.&in", "a.bin"}));
}

// Format 1 counts in 32 bits: a source of 2 GiB or more is refused plainly,
// before anything is written; such a file is also no format-1 container, and
// neither is a file too short to be one.
TEST_F(Formats, FormatOneSizeLimitIsSaidPlainly) {
    const std::string large = dir / "large.bin";
    MakeLargeFile(large, std::uint64_t{1} << 31);
    Encrypt(large, dir / "large.&in", "pass");
    wf.Run();
    EXPECT_EQ(OnlyBox().text, dir / "large.&in" +
                                  "\r\r作成失敗です！\r\r従来形式で暗号化できるのは 2 GB 未満のﾌｧｲﾙです！"
                                  "\r環境設定で「新形式で暗号化」を選べばｻｲｽﾞの制限はありません");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"large.bin"});
    EXPECT_TRUE(w.List(Field::Source).empty());

    const std::string tiny = File("tiny.txt", "12345");
    for (const std::string& file : {large, tiny}) {
        SCOPED_TRACE(file);
        boxes.calls.clear();
        Decrypt(file, "pass");
        wf.Run();
        EXPECT_EQ(OnlyBox().text, "\r\r作成暗号化ﾌｧｲﾙではない!");
        boxes.calls.clear();
        wf.CheckContainerPassword();
        EXPECT_EQ(OnlyBox().text, "暗号化ﾌｧｲﾙではない!");
    }
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"large.bin", "tiny.txt"}));
}

}  // namespace
}  // namespace kagiroku::test
