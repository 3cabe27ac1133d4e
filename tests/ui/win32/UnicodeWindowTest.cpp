// The window on any code page and with any name: run under Wine with the Japanese code page
// (932) and again on an English Windows (code page 1252), where a first start speaks English,
// the Japanese texts (when chosen) must still read as Japanese, and names outside Shift-JIS
// must go through encryption and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"

namespace kagiroku {
namespace {

const std::string Text = "Quarterly figures: 12, 15, 9.\r\n";

std::string CodePage() { return "code page " + std::to_string(GetACP()); }

// A case folder per code page, so that both runs may go side by side.
std::string CaseName(const std::string& name) { return name + std::to_string(GetACP()); }

// Whether the user's interface language is Japanese: a first start speaks it, else English.
bool JapaneseUi() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

// A first start follows the interface language, and the close keeps the choice.
TEST(UnicodeWindow, AFirstStartSpeaksTheUsersLanguage) {
    SCOPED_TRACE(CodePage());
    UiDriver ui(CaseName("UnicodeFirstStart"));
    ui.Start();
    ui.MainWindow();
    EXPECT_EQ(ui.Text(IdSourceLabel), JapaneseUi() ? "&T.暗号化対象ファイル名：" : "File &to encrypt:");
    EXPECT_EQ(ui.Text(IdRunButton), JapaneseUi() ? "&R.実行" : "&Run");
    ui.Close();
    EXPECT_EQ(ui.Setting("KagiRoku", "Language"), JapaneseUi() ? "ja" : "en");
}

// The texts read back in UTF-16 are the design's texts, whatever the code page: an ANSI
// window would show them as mojibake outside code page 932.
TEST(UnicodeWindow, TextsReadAsJapaneseOnThisCodePage) {
    SCOPED_TRACE(CodePage());
    UiDriver ui(CaseName("UnicodeTexts"));
    ui.WriteSetting("KagiRoku", "Language", "ja");
    ui.Start();
    ui.MainWindow();
    EXPECT_EQ(ui.Text(IdSourceLabel), "&T.暗号化対象ファイル名：");
    EXPECT_EQ(ui.Text(IdRunButton), "&R.実行");
    EXPECT_EQ(ui.Text(IdDeleteSourceBox), "&D.作成後対象ﾌｧｲﾙを削除する");
    EXPECT_EQ(ui.Hint(IdBrowseSourceButton), "暗号化対象ﾌｧｲﾙ参照ダイアログを開きます！");
    // A field error in a message box of the program's own.
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "《 エラー 》");
    EXPECT_EQ(box.Text, "\r\r暗号化対象ファイル名が有りません！");
    ui.Answer(box, IDOK);
    ui.Close();
}

// The password field holds what one of the formats can take: 255 bytes of Shift-JIS (format 1),
// which for Japanese is more than 255 bytes of UTF-8 would be; each run counts its own format.
TEST(UnicodeWindow, ThePasswordFieldCountsShiftJisBytes) {
    SCOPED_TRACE(CodePage());
    UiDriver ui(CaseName("UnicodePassword"));
    ui.Start();
    ui.MainWindow();
    std::string kana;
    for (int i = 0; i < 200; ++i)
        kana += "あ";
    ui.Type(IdPasswordEdit, kana);
    EXPECT_EQ(ui.Text(IdPasswordEdit), kana.substr(0, 127 * 3)) << "127 characters: 254 bytes of Shift-JIS";
    ui.Type(IdPasswordEdit, std::string(300, 'p'));
    EXPECT_EQ(ui.Text(IdPasswordEdit), std::string(255, 'p'));
    ui.Close();
}

// Names outside Shift-JIS: given on the command line, encrypted in format 2 (plain, compressed,
// executable) and restored under their own names (the compressed one extracted again).
TEST(UnicodeWindow, NamesOutsideShiftJisGoThroughFormatTwoAndBack) {
    SCOPED_TRACE(CodePage());
    struct Case {
        std::string name;
        bool compress, executable;
    };
    const Case cases[] = {
        {"café.txt", false, false},
        {"naïve résumé.pdf", true, false},
        {"这个.txt", false, true},
        {"\xF0\x9F\x98\x80.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiDriver ui(CaseName("UnicodeNames"));
        ui.WriteFile(c.name, Text);
        ui.Start({ui.Path(c.name)});
        ui.MainWindow();
        ASSERT_EQ(ui.ActiveTab(), 0);
        EXPECT_EQ(ui.Text(IdSourceBox), ui.Path(c.name));
        ASSERT_TRUE(ui.Checked(IdNewFormatBox)) << "format 2 at a first start";
        if (c.compress) ui.Click(IdCompressBox);
        if (c.executable) ui.Click(IdExecutableBox);
        const std::string output = ui.Text(IdOutputBox);
        ui.TypePassword("clé secrète");
        ui.Click(IdRunButton);
        MessageBoxSeen done = ui.WaitBox(30000);
        ASSERT_TRUE(done.Handle);
        const std::string success = JapaneseUi() ? "作成成功です！" : "Done! Size: ";
        EXPECT_EQ(done.Text.rfind(output + "\r\r" + success, 0), 0u) << done.Text;
        ui.Answer(done, IDOK);

        ui.Remove(c.name);
        ui.SelectTab(1);
        if (c.compress) ui.Click(IdExtractBox);
        EXPECT_EQ(ui.Text(IdContainerBox), output);
        ui.Click(IdRunButton);
        MessageBoxSeen restored = ui.WaitBox(30000);
        ASSERT_TRUE(restored.Handle);
        EXPECT_NE(restored.Text.find(success), std::string::npos) << restored.Text;
        ui.Answer(restored, IDOK);
        EXPECT_EQ(ui.ReadFile(c.name), Text);
        ui.Close();
    }
}

// Format 1 keeps names in Shift-JIS: such a name is refused before anything is written.
TEST(UnicodeWindow, FormatOneRefusesANameOutsideShiftJis) {
    SCOPED_TRACE(CodePage());
    UiDriver ui(CaseName("UnicodeFormatOne"));
    ui.WriteFile("café.txt", Text);
    ui.Start({ui.Path("café.txt")});
    ui.MainWindow();
    ui.SelectTab(2);
    ui.Click(IdNewFormatBox);
    ui.SelectTab(0);
    ui.TypePassword("secret");
    const std::vector<std::string> before = ui.Files();
    ui.Click(IdRunButton);
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Text,
              ui.Path("café.txt") +
                  (JapaneseUi() ? "\r\r暗号化対象ファイル名に従来形式では保存できない文字 (Shift-JIS 以外) が有ります"
                                  "\r環境設定で「新形式で暗号化」を選んで下さい！"
                                : "\r\rFile to encrypt: has characters the classic format cannot store (outside "
                                  "Shift-JIS).\rChoose \"New format\" on the Settings tab."));
    ui.Answer(box, IDOK);
    EXPECT_EQ(ui.Files(), before);
    ui.Close();
}

// A settings file of an earlier version (Shift-JIS, no byte-order mark) loads with its lists,
// and is kept in UTF-16 from the next close on, names outside Shift-JIS included.
TEST(UnicodeWindow, AnOldShiftJisSettingsFileLoadsAndKeepsItsHistory) {
    SCOPED_TRACE(CodePage());
    UiDriver ui(CaseName("UnicodeOldSettings"));
    // "C:\データ\表.txt" in Shift-JIS.
    const std::string old = "C:\\\x83\x66\x81\x5B\x83\x5E\\\x95\x5C.txt";
    ui.WriteFile("KagiRoku.INI", "[KagiRoku]\r\nChkBFlg=0x40\r\nMkpwNum=12\r\n[ComboBoxA]\r\nComboBoxA1=" + old +
                                     "\r\nComboBoxA2=D:\\b.txt\r\n");
    ui.WriteFile("naïve.txt", Text);
    ui.Start({ui.Path("naïve.txt")});
    ui.MainWindow();
    EXPECT_EQ(ui.ListItems(IdSourceBox), (std::vector<std::string>{"C:\\データ\\表.txt", "D:\\b.txt"}));
    EXPECT_EQ(ui.Text(IdLengthEdit), "12");
    // Written by a version that spoke only Japanese: it stays Japanese on any system.
    EXPECT_EQ(ui.Text(IdRunButton), "&R.実行");
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen done = ui.WaitBox(30000);
    ASSERT_TRUE(done.Handle);
    ui.Answer(done, IDOK);
    ui.Close();
    EXPECT_EQ(ui.ReadFile("KagiRoku.INI").compare(0, 2, "\xFF\xFE"), 0) << "kept in UTF-16";
    EXPECT_EQ(ui.Setting("ComboBoxA", "ComboBoxA1"), ui.Path("naïve.txt"));
    EXPECT_EQ(ui.Setting("ComboBoxA", "ComboBoxA2"), "C:\\データ\\表.txt");
    EXPECT_EQ(ui.Setting("KagiRoku", "Language"), "ja");
    EXPECT_EQ(ui.Setting("KagiRoku", "MkpwNum"), "12");

    // And back once more: the history comes back as it was saved.
    ui.Start();
    ui.MainWindow();
    EXPECT_EQ(ui.ListItems(IdSourceBox),
              (std::vector<std::string>{ui.Path("naïve.txt"), "C:\\データ\\表.txt", "D:\\b.txt"}));
    ui.Close();
}

}  // namespace
}  // namespace kagiroku
