// The run and check commands against real files: results, temps, histories, focus.
#include "WorkflowFixture.h"

#include <cstdio>

#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku::test {
namespace {

using RunCommand = WorkflowTest;

// The plain text every encrypt test writes. It is 31 bytes long, and that length feeds the
// expected sizes below, directly after decryption and through PlainContainerSize after encryption.
const std::string Text = "KagiRoku keeps this text safe.\n";

// Builds the expected success line: the fixed text followed by the written size in bytes.
// Restoring Text, for example, gives the fixed text followed by "31".
std::string Success(int32_t size) { return "作成成功です！　Size : " + std::to_string(size); }

TEST_F(RunCommand, EncryptsAndDecryptsBack) {
    const std::string source = File("a.txt", Text);
    // The output differs from the source only in its extension, so both sit in the one folder and
    // the folder listing can show that nothing else appeared.
    const std::string output = dir / "a.&xt";
    Encrypt(source, output, "pass");
    wf.Run();

    const int32_t size = PlainContainerSize("a.txt", Text.size());
    // The message names the output, then two carriage returns, then the success line carrying the
    // container's full size.
    EXPECT_EQ(OnlyBox().text, output + "\r\r" + Success(size));
    EXPECT_EQ(OnlyBox().caption, "《 確認 》");
    EXPECT_EQ(OnlyBox().style, 64u);
    // Whether or not a working file with the ".~@@" extension was made during the run, none is
    // left afterwards.
    EXPECT_FALSE(IsFile(dir / "a.~@@"));
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.&xt", "a.txt"}));
    // The new container heads the output and the container list, and is shown.
    EXPECT_EQ(w.List(Field::Source), std::vector<std::string>{source});
    EXPECT_EQ(w.List(Field::Output), std::vector<std::string>{output});
    EXPECT_EQ(w.List(Field::Container), std::vector<std::string>{output});
    EXPECT_EQ(w.Text(Field::Container), output);

    // The source is removed first, so the ReadFile below proves the decryption wrote the file. The
    // box log is cleared so that OnlyBox sees only this run's message.
    std::remove(source.c_str());
    boxes.calls.clear();
    Decrypt(output, "pass");
    wf.Run();
    // Decryption restores the file under its stored name in the source folder. It reports the
    // plain size, not the container size.
    EXPECT_EQ(OnlyBox().text, source + "\r\r" + Success(static_cast<int32_t>(Text.size())));
    EXPECT_EQ(ReadFile(source), Text);
    // Decrypting the container already listed leaves one entry, not a duplicate.
    EXPECT_EQ(w.List(Field::Container), std::vector<std::string>{output});
}

// A file of the stored name is replaced only after a Yes to a question
// whose default is No; a No writes nothing and names the file in the way.
TEST_F(RunCommand, DecryptAsksBeforeReplacingAFile) {
    const std::string source = File("a.txt", Text);
    const std::string output = dir / "a.&xt";
    Encrypt(source, output, "pass");
    wf.Run();
    WriteFile(source, "newer text");
    // No is tried before Yes, so the file still holds "newer text" when Yes is answered. The
    // second pass therefore replaces a file that differs from the stored one.
    for (const int answer : {BoxResult::No, BoxResult::Yes}) {
        boxes.calls.clear();
        // The fake box returns this answer to the one question it is asked.
        boxes.answers = {answer};
        Decrypt(output, "pass");
        wf.Run();
        // Each run shows two boxes: the question about the existing file, then the result message.
        ASSERT_EQ(boxes.calls.size(), 2u);
        // The question must begin with the existing file's name, the warning and the size 10,
        // which is the length of "newer text". The rest of the text after the size is not checked.
        EXPECT_EQ(boxes.calls[0].text.find(source + "\r復号化ファイルが既に存在します！\r10 ﾊﾞｲﾄ  "), 0u);
        // This style makes No the default button, so pressing Enter keeps the file.
        EXPECT_EQ(boxes.calls[0].style, BoxStyle::IconQuestion | BoxStyle::YesNo | BoxStyle::DefaultSecond);
        if (answer == BoxResult::No) {
            EXPECT_EQ(boxes.calls[1].text, source + "\r\r作成同じ名前のﾌｧｲﾙがあります!");
            EXPECT_EQ(ReadFile(source), "newer text");
        } else {
            EXPECT_EQ(boxes.calls[1].text, source + "\r\r" + Success(static_cast<int32_t>(Text.size())));
            EXPECT_EQ(ReadFile(source), Text);
        }
        // With either answer the folder holds exactly the container and one plain file, with no
        // working file or second copy.
        EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.&xt", "a.txt"}));
    }
}

TEST_F(RunCommand, EmptySourceFailsAndWritesNothing) {
    const std::string source = File("empty.txt", "");
    const std::string output = dir / "empty.&xt";
    Encrypt(source, output, "pass");
    wf.Run();
    // An empty source ends in the failure message. No output file is created, and neither the
    // source history nor the container history gains an entry.
    EXPECT_EQ(OnlyBox().text, output + "\r\r作成失敗です！");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"empty.txt"});
    EXPECT_TRUE(w.List(Field::Source).empty());
    EXPECT_TRUE(w.List(Field::Container).empty());
}

TEST_F(RunCommand, DeleteSourceAfterSuccessOnly) {
    const std::string source = File("a.txt", Text);
    const std::string output = dir / "a.&xt";
    // The box is ticked before Encrypt so that this run reads the option.
    w.Check(CheckTag::DeleteSource);
    Encrypt(source, output, "pass");
    wf.Run();
    // After a success the deletion notice is added to the same message, on its own line after the
    // source name, instead of being shown in a second box.
    EXPECT_EQ(OnlyBox().text, output + "\r\r" + Success(PlainContainerSize("a.txt", Text.size())) + "\r\r" + source +
                                  "\r対象ﾌｧｲﾙを削除しました！");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"a.&xt"});

    // A failed run keeps the source.
    boxes.calls.clear();
    // The option is still ticked from the first run, so this run tests that a failure stops the
    // deletion.
    const std::string empty = File("empty.txt", "");
    Encrypt(empty, dir / "empty.&xt", "pass");
    wf.Run();
    EXPECT_EQ(OnlyBox().text, dir / "empty.&xt" + "\r\r作成失敗です！");
    EXPECT_TRUE(IsFile(empty));
}

#ifdef KAGIROKU_UI_HAS_STUB
// This test is built only where the UI carries the stub image. The other build checks the failing
// outcome instead.
TEST_F(RunCommand, ExecutableContainerStartsWithTheStub) {
    const std::string source = File("a.txt", Text);
    const std::string output = dir / "a.exe";
    w.Check(CheckTag::MakeExecutable);
    Encrypt(source, output, "pass");
    wf.Run();
    const std::string stub = dir / "stub.bin";
    // Writes the resource "DAT1" to a file and returns its size, giving the exact bytes the
    // container must start with.
    const int32_t stubSize = ExtractResourceToFile(stub, "DAT1");
    ASSERT_GT(stubSize, 0);
    const std::string container = ReadFile(output);
    // The reported size is the plain container plus the stub plus two bytes. For example, a
    // 1000-byte stub adds 1002 to the plain size.
    EXPECT_EQ(OnlyBox().text, output + "\r\r" + Success(PlainContainerSize("a.txt", Text.size()) + stubSize + 2));
    EXPECT_EQ(container.substr(0, stubSize), ReadFile(stub));
    // Neither the intermediate file "_#_.~@@" nor the usual working file remains afterwards.
    EXPECT_FALSE(IsFile(dir / "_#_.~@@"));
    EXPECT_FALSE(IsFile(dir / "a.~@@"));
}
#else
// Without the stub, asking for an executable fails outright: no output file, no working file and
// no output history entry.
TEST_F(RunCommand, MissingStubImageFailsAndWritesNothing) {
    const std::string source = File("a.txt", Text);
    const std::string output = dir / "a.exe";
    w.Check(CheckTag::MakeExecutable);
    Encrypt(source, output, "pass");
    wf.Run();
    EXPECT_EQ(OnlyBox().text, output + "\r\r作成失敗です！");
    EXPECT_FALSE(IsFile(dir / "a.~@@"));
    EXPECT_FALSE(IsFile(output));
    EXPECT_TRUE(w.List(Field::Output).empty());
}
#endif

TEST_F(RunCommand, FileErrorLeavesTheHandlerWithoutMessageOrHistory) {
    const std::string source = File("a.txt", Text);
    // The output is placed inside a folder that does not exist, so creating it must fail.
    const std::string output = dir.Path() + "no-such-folder" + Sep + "a.&xt";
    Encrypt(source, output, "pass");
    // The IoError escapes Run itself instead of becoming a message box. Reaching the next line
    // means nothing was thrown.
    try {
        wf.Run();
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        // Windows tells a missing folder (3) from a missing file (2).
        EXPECT_TRUE(e.Code() == IoFileNotFound || e.Code() == IoInvalidName) << e.Code();
    }
    // Because the throw came first, no box was shown, no history changed and the source is still
    // there.
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(w.List(Field::Source).empty());
    EXPECT_TRUE(IsFile(source));
}

TEST_F(RunCommand, WrongPasswordShowsTwoEmptyLinesAndFocusesThePassword) {
    // Builds a container of the stored name and text under "right". Decrypting it with any other
    // password must fail.
    const std::string container = ContainerOf("a.txt", Text, dir / "a.&xt", "right");
    Decrypt(container, "wrong");
    wf.Run();
    // No file name comes before the two carriage returns here, so the text starts with them.
    EXPECT_EQ(OnlyBox().text, "\r\r作成パスワ－ド エラー!");
    // Focus moves to the password field so that it can be retyped.
    EXPECT_TRUE(w.LastFocusIs(Field::Password));
    // A failed decrypt adds nothing to the container list, and the folder still holds only the
    // container.
    EXPECT_TRUE(w.List(Field::Container).empty());
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"a.&xt"});
}

TEST_F(RunCommand, ExtractIsTriedForAnUpperCaseLzh) {
    // Without the LHA library beside this test the extraction fails, and says so.
    const std::string container = ContainerOf("DATA.LZH", "not really an archive", dir / "d.&ZH", "pass");
    w.Check(CheckTag::ExtractResult);
    Decrypt(container, "pass");
    wf.Run();
    const std::string restored = dir / "DATA.LZH";
    // 21 is the length of "not really an archive". The decrypt result and the extraction failure
    // share one message, each part after two carriage returns.
    EXPECT_EQ(OnlyBox().text, restored + "\r\r" + Success(21) + "\r\r" + restored + "\r解凍失敗です！");
    // The decrypted file is kept even though extraction failed.
    EXPECT_TRUE(IsFile(restored));
}

TEST_F(RunCommand, NoExtractionForOtherNames) {
    const std::string container = ContainerOf("a.txt", Text, dir / "a.&xt", "pass");
    w.Check(CheckTag::ExtractResult);
    Decrypt(container, "pass");
    wf.Run();
    // The extract box is ticked, but for a ".txt" name only the plain success line appears.
    EXPECT_EQ(OnlyBox().text, dir / "a.txt" + "\r\r" + Success(static_cast<int32_t>(Text.size())));
}

TEST_F(RunCommand, CompressWithoutTheLibraryEndsSilently) {
    const std::string source = File("a.txt", Text);
    w.Check(CheckTag::CompressFirst);
    Encrypt(source, dir / "a.&xt", "pass");
    wf.Run();
    // With compression ticked and no library, the run ends without a box, without a history entry
    // and without leftover files.
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_TRUE(w.List(Field::Source).empty());
    // The folder made for the archive is gone again.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"a.txt"});
}

TEST_F(RunCommand, CheckShowsStoredNameAndSizeAndWritesNothing) {
    // A non-ASCII stored name checks that the name comes back unchanged in the message.
    const std::string container = ContainerOf("日本語.txt", Text, dir / "c.&xt", "pass");
    Decrypt(container, "pass");
    wf.CheckContainerPassword();
    EXPECT_EQ(OnlyBox().text, "ﾌｧｲﾙ名： 日本語.txt\r\rﾌｧｲﾙSize： " + std::to_string(Text.size()));
    EXPECT_EQ(OnlyBox().caption, "復号化ﾌｧｲﾙ名");
    EXPECT_EQ(OnlyBox().style, 64u);
    // Checking reads the stored name and size but writes nothing, so the folder still holds only
    // the container.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"c.&xt"});

    boxes.calls.clear();
    // "PASS" differs from the right password only in case, so its rejection shows that the
    // comparison is case-sensitive.
    w.SetText(Field::Password, "PASS");
    wf.CheckContainerPassword();
    // Unlike the failure message from Run, this text has no leading empty lines.
    EXPECT_EQ(OnlyBox().text, "パスワ－ド エラー!");
    EXPECT_TRUE(w.LastFocusIs(Field::Password));
}

TEST_F(RunCommand, CheckValidatesFirst) {
    // The named container does not exist. Validation rejects it before any password is tried and
    // moves focus to the container field.
    Decrypt(dir / "missing.&xt", "pass");
    wf.CheckContainerPassword();
    EXPECT_EQ(OnlyBox().caption, "《 エラー 》");
    EXPECT_TRUE(w.LastFocusIs(Field::Container));
}

// Texts are UTF-8 on every platform; the fourth character is U+FF0D.
TEST_F(RunCommand, ResultTextsAreUtf8Bytes) {
    const std::string container = ContainerOf("a.txt", Text, dir / "a.&xt", "right");
    // The same wrong-password run as above, compared byte by byte so the expectation does not
    // depend on how this source file's characters are read.
    Decrypt(container, "wrong");
    wf.Run();
    // "\r\r" + "作成" + "パスワ－ド エラー!"
    EXPECT_EQ(
        OnlyBox().text,
        "\r\r\xE4\xBD\x9C\xE6\x88\x90"
        "\xE3\x83\x91\xE3\x82\xB9\xE3\x83\xAF\xEF\xBC\x8D\xE3\x83\x89\x20\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\x21");
}

}  // namespace
}  // namespace kagiroku::test
