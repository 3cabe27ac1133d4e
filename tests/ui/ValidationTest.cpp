// Validation before a run: field errors (text, caption, focus) and the overwrite question.
#include "WorkflowFixture.h"

#include "engine/core/IoError.h"

namespace kagiroku::test {
namespace {

using ValidateRun = WorkflowTest;

// These are the field names as they appear in the error texts: the name, two \r, then the field
// name and the reason.
const std::string Src = "暗号化対象ファイル名";
const std::string Out = "暗号化出力ファイル名";

// Each refusal shows one error box and moves the focus to the field at fault: first the source on
// the encrypt tab, then the container on the decrypt tab.
TEST_F(ValidateRun, MissingSourceOrContainer) {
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
    EXPECT_EQ(w.focus, (std::vector<Field>{Field::Source, Field::Container}));
}

// Bytes are counted as in Shift-JIS here: "あa" is 2 + 1 = 3 bytes, under 4, so it is refused with
// three stars. An empty password is refused with none.
TEST_F(ValidateRun, PasswordLengthInBytes) {
    const std::string source = File("a.txt", "plain text");
    struct {
        const char* pw;
        bool ok;
        const char* stars;
    } cases[] = {
        {"abc", false, "***"}, {"abcd", true, ""}, {"あい", true, ""},  // two double-byte characters are 4 bytes
        {"あa", false, "***"}, {"", false, ""},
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
        EXPECT_TRUE(w.LastFocusIs(Field::Password));
    }
}

// Format 1 counts the bytes of the password's Shift-JIS form, format 2 those
// of its UTF-8 form; either must lie within 4..255.
TEST_F(ValidateRun, PasswordLengthInTheBytesOfTheFormat) {
    const std::string source = File("a.txt", "plain text");
    std::string kana100;
    for (int i = 0; i < 100; ++i)
        kana100 += "あ";
    // 100 "あ" make 200 Shift-JIS bytes, which is within 255, but 300 UTF-8 bytes, refused with 300
    // stars. 255 ASCII bytes is the most accepted, and 256 is the first refused.
    struct {
        std::string pw;
        bool newFormat;
        bool ok;
        std::size_t stars;
    } cases[] = {
        {"ﾊﾟ", false, false, 2},      // two half-width katakana: 2 bytes in Shift-JIS
        {"ﾊﾟ", true, true, 0},        // ... and 6 in UTF-8
        {"あa", true, true, 0},       // 4 bytes of UTF-8
        {kana100, false, true, 0},    // 200 bytes of Shift-JIS
        {kana100, true, false, 300},  // 300 bytes of UTF-8
        {std::string(255, 'p'), true, true, 0},
        {std::string(256, 'p'), false, false, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pw + (c.newFormat ? " (format 2)" : " (format 1)"));
        boxes.calls.clear();
        w.Check(CheckTag::NewFormat, c.newFormat);
        Encrypt(source, dir / "a.&xt", c.pw);
        EXPECT_EQ(wf.ValidateRun(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(boxes.calls.empty());
            continue;
        }
        EXPECT_EQ(OnlyBox().text, std::string(c.stars, '*') + "\r\r" + Edit1Hint + "！");
    }
}

// Format 1 keeps names and passwords in Shift-JIS: one it cannot hold is
// refused before anything is written, with the way out; format 2 takes it.
TEST_F(ValidateRun, FormatOneRefusesWhatShiftJisCannotHold) {
    // This hint is appended only where ticking the new format would help; the decrypt refusal at
    // the end comes without it.
    const std::string newFormat = "\r環境設定で「新形式で暗号化」を選んで下さい";
    for (const std::string name : {"café.txt", "naïve résumé.pdf", "这个.txt", "\xF0\x9F\x94\x91.key"}) {
        SCOPED_TRACE(name);
        boxes.calls.clear();
        w.focus.clear();
        const std::string source = File(name, "plain text");
        w.Check(CheckTag::NewFormat, false);
        Encrypt(source, dir / "a.&xt", "abcd");
        EXPECT_FALSE(wf.ValidateRun());
        EXPECT_EQ(OnlyBox().text, source + "\r\r" + Src + "に従来形式では保存できない文字 (Shift-JIS 以外) が有ります" +
                                      newFormat + "！");
        EXPECT_EQ(w.focus, std::vector<Field>{Field::Source});
        // Ticking the new format alone turns the same settings into a pass, with no box shown.
        w.Check(CheckTag::NewFormat, true);
        boxes.calls.clear();
        EXPECT_TRUE(wf.ValidateRun());
        EXPECT_TRUE(boxes.calls.empty());
    }
    // Validation only checks, so none of the passes above wrote a container.
    EXPECT_FALSE(IsFile(dir / "a.&xt"));

    // "key" and a key emoji: 7 bytes of UTF-8, one "*" each.
    const std::string password = "key\xF0\x9F\x94\x91";
    // The seven stars count the password's UTF-8 bytes (3 + 4), since it has no Shift-JIS form.
    const std::string refused = "*******\r\r従来形式のﾊﾟｽﾜｰﾄﾞには Shift-JIS 以外の文字は使えません";
    boxes.calls.clear();
    w.Check(CheckTag::NewFormat, false);
    Encrypt(File("a.txt", "plain text"), dir / "a.&xt", password);
    EXPECT_FALSE(wf.ValidateRun());
    EXPECT_EQ(OnlyBox().text, refused + newFormat + "！");
    EXPECT_TRUE(w.LastFocusIs(Field::Password));
    w.Check(CheckTag::NewFormat, true);
    boxes.calls.clear();
    EXPECT_TRUE(wf.ValidateRun());

    // A format-1 container cannot have such a password; a format-2 one can.
    boxes.calls.clear();
    // The new-format box is still ticked, yet decrypting is refused without the hint, so the box
    // does not decide the format here.
    Decrypt(ContainerOf("b.txt", "text", dir / "b.&xt", "abcd"), password);
    EXPECT_FALSE(wf.ValidateRun());
    EXPECT_EQ(OnlyBox().text, refused + "！");
}

TEST_F(ValidateRun, OutputNameRules) {
    const std::string source = File("a.txt", "plain text");
    struct {
        std::string output;
        bool exe;
        int kind;
    } cases[] = {
        {dir / "noext", true, 2},                           // checked before any .exe rule
        {dir / "noext", false, 2}, {dir.Path(), false, 2},  // no file-name part
        {dir / "a.EXE", true, 0},  {dir / "a.exe", true, 0},  {dir / "a.&xt", true, 3},
        {dir / "a.Exe", false, 4}, {dir / "a.&xt", false, 0},
    };
    // This table is indexed by kind. Kind 0 passes; 2 is a name with no extension or no file-name
    // part; 3 is a non-.EXE name when an executable is asked for; 4 is an .EXE name when it is
    // not. Index 1 is unused.
    const char* reasons[] = {"", "", "が不正です", "を .EXE にして下さい", "を .EXE 以外にして下さい"};
    // a.EXE, a.exe and a.Exe show that the extension is compared without regard to case.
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
        EXPECT_EQ(w.focus, std::vector<Field>{Field::Output});
    }
}

TEST_F(ValidateRun, OutputThatIsTheSourceIsRefusedWithoutAQuestion) {
    const std::string source = File("a.txt", "plain text");
    // The source spelled through a "." folder, and on Windows in another case, must still be
    // recognised as the same file.
    std::vector<std::string> spellings = {source, dir.Path() + "." + Sep + "a.txt"};
#ifdef _WIN32
    spellings.push_back(dir / "A.TXT");
#endif
    for (const auto& output : spellings) {
        SCOPED_TRACE(output);
        boxes.calls.clear();
        Encrypt(source, output, "abcd");
        // This is refused with the error style rather than the overwrite question, even though the
        // output exists.
        EXPECT_FALSE(wf.ValidateRun());
        EXPECT_EQ(OnlyBox().text, output + "\r\r" + Out + "と" + Src + "を別名にして下さい！");
        EXPECT_EQ(OnlyBox().style, 16u);
        EXPECT_TRUE(w.LastFocusIs(Field::Output));
    }
    EXPECT_EQ(ReadFile(source), "plain text");
}

TEST_F(ValidateRun, ExistingOutputAsksBeforeOverwriting) {
    const std::string source = File("a.txt", "plain text");
    const std::string output = File("a.&xt", "old");
    Encrypt(source, output, "abcd");
    // Answering No to the overwrite question refuses the run and puts the focus on the output.
    boxes.answers = {BoxResult::No};
    EXPECT_FALSE(wf.ValidateRun());
    EXPECT_EQ(OnlyBox().text, output + "\r" + Out + "が既に存在します！\r書き換えて宜しいですか？");
    EXPECT_EQ(OnlyBox().caption, "《 確認 》");
    EXPECT_EQ(OnlyBox().style, BoxStyle::IconQuestion | BoxStyle::YesNo | BoxStyle::DefaultSecond);
    EXPECT_TRUE(w.LastFocusIs(Field::Output));

    w.focus.clear();
    boxes.answers = {BoxResult::Yes};
    // Yes passes without moving the focus, and validation leaves the existing output's content
    // alone.
    EXPECT_TRUE(wf.ValidateRun());
    EXPECT_TRUE(w.focus.empty());
    EXPECT_EQ(ReadFile(output), "old");
}

// A masked password is typed twice to make a container: a confirmation that
// differs is a field error naming both fields, shows neither password and
// runs nothing; decrypting and a password in clear ask for none.
TEST_F(ValidateRun, MaskedPasswordNeedsItsConfirmationToEncrypt) {
    const std::string source = File("a.txt", "plain text");
    const std::string container = File("b.&xt", "not read");
    struct {
        bool encrypt, masked;
        const char* confirmation;
        bool ok;
    } cases[] = {
        {true, true, "secret", true}, {true, true, "secreT", false}, {true, true, "", false},
        {true, false, "", true},      {false, true, "", true},
    };
    // A confirmation is needed only when encrypting with the password masked, and it is compared
    // exactly, so "secreT" and an empty confirmation are both refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encrypt ? "encrypt " : "decrypt ") + (c.masked ? "masked " : "") + c.confirmation);
        boxes.calls.clear();
        w.focus.clear();
        if (c.encrypt)
            Encrypt(source, dir / "a.&xt", "secret");
        else
            Decrypt(container, "secret");
        w.SetChecked(CheckTag::HidePassword, c.masked);
        w.SetText(Field::Confirmation, c.confirmation);
        EXPECT_EQ(wf.ValidateRun(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(boxes.calls.empty());
            continue;
        }
        EXPECT_EQ(OnlyBox().text, "「パスワード」と「確認」が一致しません！\r同じﾊﾟｽﾜｰﾄﾞを二度入力して下さい");
        EXPECT_EQ(OnlyBox().style, 16u);
        EXPECT_TRUE(w.LastFocusIs(Field::Confirmation));
    }
}

TEST_F(ValidateRun, DecryptTabChecksOnlyContainerAndPassword) {
    // The container's content is no real container, yet validation still passes.
    const std::string container = File("c.&xt", "anything at all");
    Decrypt(container, "abcd");
    w.SetText(Field::Output, "");  // an output name would fail on the encrypt tab
    EXPECT_TRUE(wf.ValidateRun());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ValidateRun, BoxesNameTheMainWindowAsOwner) {
    // The box's owner must be the window's handle, not the active window that the box double
    // reports.
    w.handle = reinterpret_cast<void*>(0xBEEF);
    Encrypt(dir / "missing.txt", "", "abcd");
    wf.ValidateRun();
    EXPECT_EQ(OnlyBox().owner, w.handle);
}

}  // namespace
}  // namespace kagiroku::test
