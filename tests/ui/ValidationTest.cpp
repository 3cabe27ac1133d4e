// Validation before a run: field errors (text, caption, focus) and the overwrite question.
#include "WorkflowFixture.h"

#include "engine/IoError.h"

namespace kagiroku::test {
namespace {

using ValidateRun = WorkflowTest;

const std::string Src = "暗号化対象ファイル名";
const std::string Out = "暗号化出力ファイル名";

TEST_F(ValidateRun, MissingSourceOrContainer)
{
    const std::string missing = dir / "missing.txt";
    Encrypt(missing, dir / "missing.&xt", "abcd");
    EXPECT_FALSE(wf.ValidateRun());
    Decrypt(dir / "missing.&xt", "abcd");
    EXPECT_FALSE(wf.ValidateRun());
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[0].text, missing + "\r\r" + Src + "が有りません！");
    EXPECT_EQ(boxes.calls[0].caption, "《 エラー 》");
    EXPECT_EQ(boxes.calls[0].style, 16u);
    EXPECT_EQ(boxes.calls[1].text, dir / "missing.&xt" + "\r\r" + "復号化対象ファイル名が有りません！");
    EXPECT_EQ(w.focus, (std::vector<Field>{Field::ComboBox1, Field::ComboBox3}));
}

TEST_F(ValidateRun, PasswordLengthInBytes)
{
    const std::string source = File("a.txt", "plain text");
    struct { const char* pw; bool ok; const char* stars; } cases[] = {
        {"abc", false, "***"},
        {"abcd", true, ""},
        {"あい", true, ""},  // two double-byte characters are 4 bytes
        {"あa", false, "***"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pw);
        boxes.calls.clear();
        Encrypt(source, dir / "a.&xt", c.pw);
        EXPECT_EQ(wf.ValidateRun(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(boxes.calls.empty());
            continue;
        }
        // The password itself is never shown, one "*" per byte stands for it.
        EXPECT_EQ(OnlyBox().text, std::string(c.stars) + "\r\r" + Edit1Hint + "！");
        EXPECT_TRUE(w.LastFocusIs(Field::Edit1));
    }
}

TEST_F(ValidateRun, OutputNameRules)
{
    const std::string source = File("a.txt", "plain text");
    struct { std::string output; bool exe; int kind; } cases[] = {
        {dir / "noext", true, 2},   // checked before any .exe rule
        {dir / "noext", false, 2},
        {dir.Path(), false, 2},     // no file-name part
        {dir / "a.EXE", true, 0},
        {dir / "a.exe", true, 0},
        {dir / "a.&xt", true, 3},
        {dir / "a.Exe", false, 4},
        {dir / "a.&xt", false, 0},
    };
    const char* reasons[] = {"", "", "が不正です", "を .EXE にして下さい", "を .EXE 以外にして下さい"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output + (c.exe ? " exe" : ""));
        boxes.calls.clear();
        w.focus.clear();
        Encrypt(source, c.output, "abcd");
        w.Check(CheckTag::MakeExecutable, c.exe);
        EXPECT_EQ(wf.ValidateRun(), c.kind == 0);
        if (c.kind == 0) {
            EXPECT_TRUE(boxes.calls.empty());
            continue;
        }
        EXPECT_EQ(OnlyBox().text, c.output + "\r\r" + Out + reasons[c.kind] + "！");
        EXPECT_EQ(w.focus, std::vector<Field>{Field::ComboBox2});
    }
}

TEST_F(ValidateRun, OutputThatIsTheSourceIsRefusedWithoutAQuestion)
{
    const std::string source = File("a.txt", "plain text");
    std::vector<std::string> spellings = {source, dir.Path() + "." + Sep + "a.txt"};
#ifdef _WIN32
    spellings.push_back(dir / "A.TXT");
#endif
    for (const auto& output : spellings) {
        SCOPED_TRACE(output);
        boxes.calls.clear();
        Encrypt(source, output, "abcd");
        EXPECT_FALSE(wf.ValidateRun());
        EXPECT_EQ(OnlyBox().text,
                  output + "\r\r" + Out + "と" + Src + "を別名にして下さい！");
        EXPECT_EQ(OnlyBox().style, 16u);
        EXPECT_TRUE(w.LastFocusIs(Field::ComboBox2));
    }
    EXPECT_EQ(TempFolder::Read(source), "plain text");
}

TEST_F(ValidateRun, ExistingOutputAsksBeforeOverwriting)
{
    const std::string source = File("a.txt", "plain text");
    const std::string output = File("a.&xt", "old");
    Encrypt(source, output, "abcd");
    boxes.answers = {BoxResult::No};
    EXPECT_FALSE(wf.ValidateRun());
    EXPECT_EQ(OnlyBox().text, output + "\r" + Out + "が既に存在します！\r書き換えて宜しいですか？");
    EXPECT_EQ(OnlyBox().caption, "《 確認 》");
    EXPECT_EQ(OnlyBox().style, 36u);
    EXPECT_TRUE(w.LastFocusIs(Field::ComboBox2));

    w.focus.clear();
    boxes.answers = {BoxResult::Yes};
    EXPECT_TRUE(wf.ValidateRun());
    EXPECT_TRUE(w.focus.empty());
    EXPECT_EQ(TempFolder::Read(output), "old");
}

TEST_F(ValidateRun, DecryptTabChecksOnlyContainerAndPassword)
{
    const std::string container = File("c.&xt", "anything at all");
    Decrypt(container, "abcd");
    w.SetText(Field::ComboBox2, "");  // an output name would fail on the encrypt tab
    EXPECT_TRUE(wf.ValidateRun());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ValidateRun, BoxesNameTheMainWindowAsOwner)
{
    w.handle = reinterpret_cast<void*>(0xBEEF);
    Encrypt(dir / "missing.txt", "", "abcd");
    wf.ValidateRun();
    EXPECT_EQ(OnlyBox().owner, w.handle);
}

}  // namespace
}  // namespace kagiroku::test
