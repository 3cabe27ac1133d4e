// The main window driven through window messages: start-up, routing, runs, field errors, options, settings, sizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cstdio>

#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format2/SealedContainer.h"
#include "engine/text/WideText.h"
#include "tests/stub/StubTestFiles.h"
#include "tests/support/TwoStepWriter.h"
#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/PasswordDialog.h"
#include "ui/win32/ProgressDialog.h"

namespace kagiroku {
namespace {

const std::string PasswordHintText =
    "ﾊﾟｽﾜｰﾄﾞは、4 - 255 Byte範囲にして下さい！\r　　（記号,数字,全角,英字大小区別有り）\r"
    "　　※文章をﾊﾟｽﾜｰﾄﾞに出来ます";
// (A text that starts with "KagiRoku" would pass for a plain container.)
const std::string Text = "Quarterly figures: 12, 15, 9.\r\n";

// A plain container of name.txt, written by the engine beside it.
std::string MakeContainer(UiDriver& ui, const std::string& name, const std::string& password) {
    ui.WriteFile(name + ".txt", Text);
    std::string body = ui.Path(name + ".~@@");
    EXPECT_GT(EncryptBody(ui.Path(name + ".txt"), body, password).size, 0);
    EXPECT_GT(WriteContainer("", body, ui.Path(name + ".&xt"), ui.Path(name + ".txt"), password).size, 0);
    DeleteFileA(body.c_str());
    return ui.Path(name + ".&xt");
}

RECT ClientOnScreen(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// How many pixels of area differ between two pictures of it, outside `skip`.
int DifferingPixels(const std::vector<DWORD>& a, const std::vector<DWORD>& b, RECT area, RECT skip) {
    const int width = area.right - area.left;
    int differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        POINT p = {area.left + static_cast<int>(i) % width, area.top + static_cast<int>(i) / width};
        if (!PtInRect(&skip, p) && a[i] != b[i]) ++differing;
    }
    return differing;
}

const int AllBoxes[] = {IdExecutableBox,   IdCompressBox, IdDeleteSourceBox, IdExtractBox, IdHideHintsBox,
                        IdHidePasswordBox, IdSymbolsBox,  IdDigitsBox,       IdUpperBox};

TEST(MainWindow, FirstStartWithoutSettings) {
    UiDriver ui("FirstStart");
    ui.Start();
    ui.MainWindow();
    EXPECT_EQ(ui.ActiveTab(), 0);
    // New users get the new format and a masked password typed twice.
    for (int id : AllBoxes)
        EXPECT_EQ(ui.Checked(id), id == IdHidePasswordBox) << id;
    EXPECT_TRUE(ui.Checked(IdNewFormatBox));
    EXPECT_EQ(ui.PasswordChar(IdPasswordEdit), '*');
    EXPECT_TRUE(ui.Visible(IdConfirmEdit));
    EXPECT_EQ(ui.PasswordChar(IdConfirmEdit), '*');
    // A generated password of the first length is worth 100 bits at least.
    EXPECT_EQ(ui.Text(IdLengthEdit), "18");
    EXPECT_EQ(ui.Text(IdStrengthLabel), "強度：102 ビット");
    EXPECT_TRUE(ui.Visible(IdPasswordEdit));
    EXPECT_TRUE(ui.Visible(IdRunButton));
    EXPECT_EQ(ui.Text(IdTitleLabel), "　KagiRoku　");
    EXPECT_NE(ui.Text(IdVersionLabel).find("Version"), std::string::npos);
    // Hints: the run button's, the output box's (ends in ")", so no "！"),
    // and the generator's with the current length.
    EXPECT_EQ(ui.Hint(IdRunButton), "暗号化を実行します！");
    // Shown 30 pixels left of and 20 below the mouse, grown by 2 on every
    // side (the mouse as the driver last saw it may differ by a pixel).
    EXPECT_NEAR(ui.LastHintRect().left, ui.LastHintMouse().x - 30 - 2, 1);
    EXPECT_NEAR(ui.LastHintRect().top, ui.LastHintMouse().y + 20 - 2, 1);
    EXPECT_EQ(ui.Hint(IdOutputBox), "暗号化対象ﾌｧｲﾙ名を指定すると自動的に登録されます！\r　　( 基本拡張子：.&* )");
    ui.Close();
    EXPECT_TRUE(ui.Exists("KagiRoku.INI"));
}

TEST(MainWindow, CommandLineContainerOpensDecryptTab) {
    UiDriver ui("CommandLineContainer");
    std::string container = MakeContainer(ui, "memo", "secret");
    ui.Start({container});
    ui.MainWindow();
    EXPECT_EQ(ui.ActiveTab(), 1);
    EXPECT_EQ(ui.Text(IdContainerBox), container);
    EXPECT_EQ(ui.Text(IdSourceBox), "");
    EXPECT_EQ(ui.Hint(IdRunButton), "復号化を実行します！");
    ui.Close();
}

TEST(MainWindow, CommandLineTextFileSuggestsOutputName) {
    UiDriver ui("CommandLineText");
    ui.WriteFile("a.txt", Text);
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    EXPECT_EQ(ui.ActiveTab(), 0);
    EXPECT_EQ(ui.Text(IdSourceBox), ui.Path("a.txt"));
    EXPECT_EQ(ui.Text(IdOutputBox), ui.Path("a.&xt"));
    // No password yet: the focus waits in the password field.
    EXPECT_EQ(ui.FocusId(), IdPasswordEdit);
    ui.Close();
}

TEST(MainWindow, MissingFileThenContainerShowsErrorAndStaysOnEncryptTab) {
    UiDriver ui("MissingThenContainer");
    std::string container = MakeContainer(ui, "memo", "secret");
    ui.Start({ui.Path("missing.txt"), container});
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "KagiRoku");
    EXPECT_EQ(box.Text, "ﾌｧｲﾙが見つかりません.");
    ui.Answer(box, IDOK);
    ui.MainWindow();
    EXPECT_EQ(ui.ActiveTab(), 0);
    EXPECT_EQ(ui.Text(IdSourceBox), "");
    EXPECT_EQ(ui.Text(IdContainerBox), "");
    // The window was shown all the same: it can be made wider.
    RECT before = ui.Rect(0);
    SetWindowPos(ui.MainWindow(), nullptr, 0, 0, before.right - before.left + 80, before.bottom - before.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    ui.Sync();
    RECT after = ui.Rect(0);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 80);
    ui.Close();
}

TEST(MainWindow, ExecutableContainerRoundTripThroughTheWindow) {
    UiDriver ui("ExeRoundTrip");
    ui.WriteFile("plan.txt", Text);
    ui.Start({ui.Path("plan.txt")});
    ui.MainWindow();
    ui.Click(IdExecutableBox);
    EXPECT_EQ(ui.Text(IdOutputBox), ui.Path("plan.exe"));
    ui.TypePassword("pass word");
    ui.Click(IdRunButton);
    MessageBoxSeen done = ui.WaitBox();
    ASSERT_TRUE(done.Handle);
    EXPECT_EQ(done.Caption, "《 確認 》");
    EXPECT_EQ(done.Text.rfind(ui.Path("plan.exe") + "\r\r作成成功です！　Size : ", 0), 0u) << done.Text;
    ui.Answer(done, IDOK);
    ASSERT_TRUE(ui.Exists("plan.exe"));
    EXPECT_EQ(ui.ReadFile("plan.exe").substr(0, 2), "MZ");
    EXPECT_FALSE(ui.Exists("plan.~@@"));
    // The new container heads the decrypt tab's list.
    EXPECT_EQ(ui.ListItems(IdContainerBox).at(0), ui.Path("plan.exe"));

    ui.Remove("plan.txt");
    ui.SelectTab(1);
    EXPECT_EQ(ui.Text(IdContainerBox), ui.Path("plan.exe"));
    ui.Click(IdRunButton);
    MessageBoxSeen restored = ui.WaitBox();
    ASSERT_TRUE(restored.Handle);
    EXPECT_EQ(restored.Text.rfind(ui.Path("plan.txt") + "\r\r作成成功です！　Size : ", 0), 0u) << restored.Text;
    ui.Answer(restored, IDOK);
    EXPECT_EQ(ui.ReadFile("plan.txt"), Text);
    ui.Close();
}

// Enter in the password runs as the run button does; after a wrong password
// the field has the focus and its whole text is selected, to be typed over.
TEST(MainWindow, WrongPasswordShowsResultTextAndSelectsPassword) {
    UiDriver ui("WrongPassword");
    std::string container = MakeContainer(ui, "memo", "secret");
    ui.Remove("memo.txt");
    ui.Start({container});
    ui.MainWindow();
    ui.TypePassword("wrong!");
    ui.PressEnter(IdPasswordEdit);
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Text, "\r\r作成パスワ－ド エラー!");
    ui.Answer(box, IDOK);
    EXPECT_EQ(ui.FocusId(), IdPasswordEdit);
    EXPECT_EQ(ui.Selection(IdPasswordEdit), std::make_pair(0, 6));
    EXPECT_FALSE(ui.Exists("memo.txt"));
    // The right one, typed over the selection and entered, restores.
    ui.TypePassword("secret");
    ui.PressEnter(IdPasswordEdit);
    box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_NE(box.Text.find("作成成功です！"), std::string::npos) << box.Text;
    ui.Answer(box, IDOK);
    EXPECT_EQ(ui.ReadFile("memo.txt"), Text);
    ui.Close();
}

// A mistyped confirmation refuses to run: a field error naming both fields,
// the confirmation selected for typing again, nothing written.
TEST(MainWindow, MistypedConfirmationRunsNothing) {
    UiDriver ui("Confirmation");
    ui.WriteFile("a.txt", Text);
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    ui.Type(IdPasswordEdit, "secret");
    ui.Type(IdConfirmEdit, "secreT");
    ui.PressEnter(IdConfirmEdit);
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "《 エラー 》");
    EXPECT_EQ(box.Text, "「パスワード」と「確認」が一致しません！\r同じﾊﾟｽﾜｰﾄﾞを二度入力して下さい");
    ui.Answer(box, IDOK);
    EXPECT_EQ(ui.FocusId(), IdConfirmEdit);
    EXPECT_EQ(ui.Selection(IdConfirmEdit), std::make_pair(0, 6));
    EXPECT_FALSE(ui.Exists("a.&xt"));
    ui.Type(IdConfirmEdit, "secret");
    ui.Click(IdRunButton);
    box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_NE(box.Text.find("作成成功です！"), std::string::npos) << box.Text;
    ui.Answer(box, IDOK);
    EXPECT_TRUE(ui.Exists("a.&xt"));
    ui.Close();
}

TEST(MainWindow, TooShortPasswordIsAFieldError) {
    UiDriver ui("ShortPassword");
    ui.WriteFile("a.txt", Text);
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    ui.TypePassword("abc");
    ui.Click(IdRunButton);
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "《 エラー 》");
    // The password itself is shown as one "*" per byte.
    EXPECT_EQ(box.Text, "***\r\r" + PasswordHintText + "！");
    ui.Answer(box, IDOK);
    EXPECT_EQ(ui.FocusId(), IdPasswordEdit);
    EXPECT_FALSE(ui.Exists("a.&xt"));
    ui.Close();
}

TEST(MainWindow, OverwriteQuestionEnterKeepsYesReplaces) {
    UiDriver ui("Overwrite");
    ui.WriteFile("a.txt", Text);
    ui.WriteFile("a.&xt", "old");
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    ui.TypePassword("secret");
    const std::string question =
        ui.Path("a.&xt") + "\r暗号化出力ファイル名が既に存在します！\r書き換えて宜しいですか？";

    // Enter answers No: the question's default keeps the file.
    ui.Click(IdRunButton);
    MessageBoxSeen ask = ui.WaitBox();
    ASSERT_TRUE(ask.Handle);
    EXPECT_TRUE(ask.HasYesNo);
    EXPECT_EQ(ask.Text, question);
    ui.AnswerWithEnter(ask);
    EXPECT_EQ(ui.FocusId(), IdOutputBox);
    EXPECT_EQ(ui.ReadFile("a.&xt"), "old");
    EXPECT_FALSE(ui.WaitBox(500).Handle);

    ui.Click(IdRunButton);
    ask = ui.WaitBox();
    ASSERT_TRUE(ask.Handle);
    ui.Answer(ask, IDYES);
    MessageBoxSeen done = ui.WaitBox();
    ASSERT_TRUE(done.Handle);
    EXPECT_NE(done.Text.find("作成成功です！"), std::string::npos) << done.Text;
    ui.Answer(done, IDOK);
    EXPECT_NE(ui.ReadFile("a.&xt"), "old");
    ui.Close();
}

// Restoring over a file of the stored name: Enter on the question keeps it.
TEST(MainWindow, RestoreOverAnExistingFileEnterKeepsIt) {
    UiDriver ui("RestoreOverExisting");
    const std::string container = MakeContainer(ui, "memo", "secret");
    ui.WriteFile("memo.txt", "mine");
    ui.Start({container});
    ui.MainWindow();
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen ask = ui.WaitBox();
    ASSERT_TRUE(ask.Handle);
    EXPECT_TRUE(ask.HasYesNo);
    EXPECT_EQ(ask.Text.rfind(ui.Path("memo.txt") + "\r復号化ファイルが既に存在します！", 0), 0u) << ask.Text;
    ui.AnswerWithEnter(ask);
    MessageBoxSeen result = ui.WaitBox();
    ASSERT_TRUE(result.Handle);
    ui.Answer(result, IDOK);
    EXPECT_EQ(ui.ReadFile("memo.txt"), "mine");
    ui.Close();
}

TEST(MainWindow, HidePasswordMasksAndLeavesTheGeneratorOn) {
    UiDriver ui("HidePassword");
    ui.Start();
    ui.MainWindow();
    ui.SelectTab(2);
    EXPECT_FALSE(ui.Visible(IdPasswordEdit));
    EXPECT_FALSE(ui.Visible(IdConfirmEdit));
    EXPECT_FALSE(ui.Visible(IdRunButton));
    ui.Click(IdHidePasswordBox);
    EXPECT_EQ(ui.PasswordChar(IdPasswordEdit), '\0');
    for (int id : {IdGenerateButton, IdGeneratorGroup, IdSymbolsBox, IdLengthEdit})
        EXPECT_TRUE(ui.Enabled(id)) << id;
    ui.SelectTab(0);
    EXPECT_TRUE(ui.Visible(IdPasswordEdit));
    EXPECT_FALSE(ui.Visible(IdConfirmEdit));
    EXPECT_TRUE(ui.Visible(IdRunButton));
    ui.SelectTab(2);
    ui.Click(IdHidePasswordBox);
    EXPECT_EQ(ui.PasswordChar(IdPasswordEdit), '*');
    for (int id :
         {IdGenerateButton, IdGeneratorGroup, IdSymbolsBox, IdDigitsBox, IdUpperBox, IdLengthLabel, IdLengthEdit})
        EXPECT_TRUE(ui.Enabled(id)) << id;
    ui.SelectTab(0);
    EXPECT_TRUE(ui.Visible(IdConfirmEdit));
    // The decrypt tab asks for the password once.
    ui.SelectTab(1);
    EXPECT_TRUE(ui.Visible(IdPasswordEdit));
    EXPECT_FALSE(ui.Visible(IdConfirmEdit));
    ui.Close();
}

// With the password masked (as at a first start), a generated password fills
// both fields and is shown once, selected for copying, with its strength.
TEST(MainWindow, GeneratorFillsBothFieldsAndShowsThePasswordOnce) {
    UiDriver ui("Generator");
    ui.Start();
    ui.MainWindow();
    ui.SelectTab(2);
    ui.Click(IdSymbolsBox);
    ui.Type(IdLengthEdit, "12");
    EXPECT_EQ(ui.Text(IdStrengthLabel), "強度：74 ビット");
    ui.SelectTab(0);
    EXPECT_EQ(ui.Hint(IdGenerateButton), "ﾗﾝﾀﾞﾑに12文字のﾊﾟｽﾜｰﾄﾞを作ります！");
    ui.Click(IdGenerateButton);
    MessageBoxSeen shown = ui.WaitBox();
    ASSERT_TRUE(shown.Handle);
    EXPECT_EQ(shown.Caption, "ﾊﾟｽﾜｰﾄﾞ作成");
    const std::string password = ui.Text(IdPasswordEdit);
    ASSERT_EQ(password.size(), 12u);
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(password[0]))) << password;
    EXPECT_EQ(ui.Text(IdConfirmEdit), password);
    EXPECT_EQ(ui.ChildText(shown.Handle, IdPasswordDialogField), password);
    EXPECT_EQ(ui.ChildText(shown.Handle, IdPasswordDialogStrength), "強度：74 ビット");
    const auto selection =
        static_cast<DWORD>(SendMessageW(GetDlgItem(shown.Handle, IdPasswordDialogField), EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 12);
    ui.Answer(shown, IDOK);
    EXPECT_EQ(ui.PasswordChar(IdPasswordEdit), '*');
    EXPECT_EQ(ui.Text(IdPasswordEdit), password);
    ui.Close();
}

TEST(MainWindow, HideHintsSuppressesHints) {
    UiDriver ui("HideHints");
    ui.Start();
    ui.MainWindow();
    ui.SelectTab(2);
    ui.Click(IdHideHintsBox);
    ui.SelectTab(0);
    EXPECT_EQ(ui.Hint(IdRunButton, 1500), "");
    ui.Close();
    EXPECT_EQ(ui.Setting("KagiRoku", "ChkBFlg"), "0x70");
}

TEST(MainWindow, SettingsSavedAtCloseAndRestoredAtStart) {
    UiDriver ui("Settings");
    ui.WriteFile("a.txt", Text);
    ui.WriteFile("b.txt", Text);
    // The new format, and a bit of no control, which survives the round trip.
    ui.WriteSetting("KagiRoku", "ChkBFlg", "0xC0");
    ui.WriteSetting("KagiRoku", "MkpwFlg", "0x03");
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    EXPECT_TRUE(ui.Checked(IdSymbolsBox));
    EXPECT_TRUE(ui.Checked(IdDigitsBox));
    EXPECT_FALSE(ui.Checked(IdUpperBox));
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen done = ui.WaitBox();
    ASSERT_TRUE(done.Handle);
    ui.Answer(done, IDOK);
    ui.Click(IdDeleteSourceBox);
    ui.SelectTab(2);
    ui.Click(IdUpperBox);
    ui.Type(IdLengthEdit, "12");
    SetWindowPos(ui.MainWindow(), nullptr, 40, 30, ui.Rect(0).right - ui.Rect(0).left + 100, 100, SWP_NOZORDER);
    ui.Sync();
    RECT r = ui.Rect(0);
    ui.Close();

    EXPECT_EQ(ui.Setting("KagiRoku", "XYWH"),
              "40,30," + std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top));
    EXPECT_EQ(ui.Setting("KagiRoku", "ChkBFlg"), "0xC4");
    EXPECT_EQ(ui.Setting("KagiRoku", "MkpwFlg"), "0x07");
    EXPECT_EQ(ui.Setting("KagiRoku", "MkpwNum"), "12");
    EXPECT_EQ(ui.Setting("ComboBoxA", "ComboBoxA1"), ui.Path("a.txt"));
    EXPECT_EQ(ui.Setting("ComboBoxB", "ComboBoxB1"), ui.Path("a.&xt"));
    EXPECT_EQ(ui.Setting("ComboBoxC", "ComboBoxC1"), ui.Path("a.&xt"));

    ui.Start();
    ui.MainWindow();
    EXPECT_TRUE(ui.Checked(IdDeleteSourceBox));
    EXPECT_TRUE(ui.Checked(IdUpperBox));
    EXPECT_EQ(ui.Text(IdLengthEdit), "12");
    RECT again = ui.Rect(0);
    EXPECT_EQ(again.left, 40);
    EXPECT_EQ(again.top, 30);
    EXPECT_EQ(again.right - again.left, r.right - r.left);
    EXPECT_EQ(ui.ListItems(IdSourceBox), std::vector<std::string>{ui.Path("a.txt")});
    EXPECT_EQ(ui.ListItems(IdContainerBox), std::vector<std::string>{ui.Path("a.&xt")});
    ui.Close();
}

TEST(MainWindow, HeightIsFixedAndWidthStopsAtTheCreatedWidth) {
    UiDriver ui("Sizing");
    ui.Start();
    HWND window = ui.MainWindow();
    RECT created = ui.Rect(0);
    int width = created.right - created.left, height = created.bottom - created.top;
    int comboWidth = ui.Rect(IdSourceBox).right - ui.Rect(IdSourceBox).left;

    SetWindowPos(window, nullptr, 0, 0, width - 100, height + 150, SWP_NOMOVE | SWP_NOZORDER);
    ui.Sync();
    EXPECT_EQ(ui.Rect(0).right - ui.Rect(0).left, width);
    EXPECT_EQ(ui.Rect(0).bottom - ui.Rect(0).top, height);

    SetWindowPos(window, nullptr, 0, 0, width + 60, height - 50, SWP_NOMOVE | SWP_NOZORDER);
    ui.Sync();
    EXPECT_EQ(ui.Rect(0).right - ui.Rect(0).left, width + 60);
    EXPECT_EQ(ui.Rect(0).bottom - ui.Rect(0).top, height);
    // The file-name boxes and the password field follow the width.
    EXPECT_EQ(ui.Rect(IdSourceBox).right - ui.Rect(IdSourceBox).left, comboWidth + 60);
    EXPECT_EQ(ui.Rect(IdPasswordEdit).right - ui.Rect(IdPasswordEdit).left, comboWidth + 60 - 2);

    SetWindowPos(window, nullptr, 0, 0, 5000, height, SWP_NOMOVE | SWP_NOZORDER);
    ui.Sync();
    EXPECT_EQ(ui.Rect(0).right - ui.Rect(0).left, GetSystemMetrics(SM_CXSCREEN));
    ui.Close();
}

TEST(MainWindow, TypingAContainerNameMovesItToTheDecryptTab) {
    UiDriver ui("TypeContainer");
    std::string container = MakeContainer(ui, "memo", "secret");
    ui.Start();
    ui.MainWindow();
    ui.Type(IdSourceBox, container);
    EXPECT_EQ(ui.ActiveTab(), 1);
    EXPECT_EQ(ui.Text(IdSourceBox), "");
    EXPECT_EQ(ui.Text(IdOutputBox), "");
    EXPECT_EQ(ui.Text(IdContainerBox), container);
    EXPECT_EQ(ui.Hint(IdRunButton), "復号化を実行します！");
    ui.Close();
}

TEST(MainWindow, BrowseDialogRoutesTheChosenFile) {
    UiDriver ui("Browse");
    ui.WriteFile("notes.txt", Text);
    ui.Start();
    ui.MainWindow();
    ui.SelectTab(1);
    ui.Click(IdBrowseContainerButton);
    MessageBoxSeen dialog = ui.WaitBox();
    ASSERT_TRUE(dialog.Handle);
    EXPECT_EQ(dialog.Caption, "復号化対象ファイル名");
    ui.ChooseFile(dialog, ui.Path("notes.txt"));
    // A plain file chosen for decrypting goes to the encrypt tab.
    EXPECT_EQ(ui.ActiveTab(), 0);
    EXPECT_EQ(ui.Text(IdSourceBox), ui.Path("notes.txt"));
    EXPECT_EQ(ui.Text(IdOutputBox), ui.Path("notes.&xt"));
    EXPECT_EQ(ui.Text(IdContainerBox), "");
    ui.Close();
}

TEST(MainWindow, KeyboardOrderAndAccelerators) {
    UiDriver ui("Keyboard");
    ui.Start();
    ui.MainWindow();
    SetForegroundWindow(ui.MainWindow());
    ui.PressAlt('p');  // EncryptPasswordLabel "&P." gives the focus to the password field
    EXPECT_EQ(ui.FocusId(), IdPasswordEdit);
    ui.PressAlt('t');  // SourceLabel "&T." to the source box
    EXPECT_EQ(ui.FocusId(), IdSourceBox);
    ui.PressAlt('k');  // ConfirmLabel "&K." to the confirmation
    EXPECT_EQ(ui.FocusId(), IdConfirmEdit);
    ui.PressAlt('t');
    // The generator is on while the password is masked (as at a first start).
    const int order[] = {
        IdBrowseSourceButton, IdOutputBox,    IdBrowseOutputButton, IdGenerateButton, IdExecutableBox, IdCompressBox,
        IdDeleteSourceBox,    IdPasswordEdit, IdConfirmEdit,        IdRunButton,      IdPages,         IdSourceBox};
    for (int expected : order) {
        ui.PressKey(VK_TAB);
        EXPECT_EQ(ui.FocusId(), expected);
    }
    ui.PressAlt('e');  // "&E." focuses and ticks the make-executable box
    EXPECT_EQ(ui.FocusId(), IdExecutableBox);
    EXPECT_TRUE(ui.Checked(IdExecutableBox));
    ui.Close();
}

TEST(MainWindow, WithoutArchiverTheArchiveOptionsAreOffAndExplained) {
    UiDriver ui("NoArchiver", false);
    // Compress, extract and hide-password ticked in the saved word.
    ui.WriteSetting("KagiRoku", "ChkBFlg", "0x2A");
    ui.Start();
    ui.MainWindow();
    for (int id : {IdCompressBox, IdExtractBox}) {
        EXPECT_FALSE(ui.Checked(id)) << id;
        EXPECT_FALSE(ui.Enabled(id)) << id;
    }
    EXPECT_TRUE(ui.Checked(IdHidePasswordBox));
    EXPECT_EQ(ui.PasswordChar(IdPasswordEdit), '*');
    EXPECT_TRUE(ui.Enabled(IdGenerateButton));
    // A disabled box shows no hint: its group box explains instead.
    EXPECT_EQ(ui.Hint(IdCompressBox), "UnLha32.dll が見つかりませんので\r「暗号化前に圧縮する」は使用できません！");
    ui.Close();
    EXPECT_EQ(ui.Setting("KagiRoku", "ChkBFlg"), "0x20");
}

// Without the LHA library beside the program, one in the current folder is
// not loaded (anyone may put a file there): the window works without it.
TEST(MainWindow, ALibraryInTheCurrentFolderIsNotLoaded) {
    UiDriver ui("PlantedArchiver", false);
    const std::string current = ui.Path("current");
    CreateDirectoryW(Wide(current).c_str(), nullptr);
    ASSERT_TRUE(
        CopyFileW(Wide(DriverFolder() + "UNLHA32.DLL").c_str(), Wide(current + "\\UNLHA32.DLL").c_str(), FALSE));
    ui.Start({}, current);
    ui.MainWindow();
    EXPECT_FALSE(ui.Enabled(IdCompressBox));
    EXPECT_EQ(ui.Hint(IdCompressBox), "UnLha32.dll が見つかりませんので\r「暗号化前に圧縮する」は使用できません！");
    ui.Close();
}

TEST(MainWindow, CompressThenExtractThroughTheWindow) {
    UiDriver ui("CompressExtract");
    ui.WriteFile("data.txt", Text);
    ui.Start({ui.Path("data.txt")});
    ui.MainWindow();
    std::string hint = ui.Hint(IdCompressBox);
    EXPECT_EQ(hint.rfind("暗号化の前に Lha 圧縮 (UnLha32.dll v", 0), 0u) << hint;
    ui.Click(IdCompressBox);
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen done = ui.WaitBox();
    ASSERT_TRUE(done.Handle);
    EXPECT_NE(done.Text.find("作成成功です！"), std::string::npos) << done.Text;
    ui.Answer(done, IDOK);
    EXPECT_FALSE(ui.Exists("data.lzh"));  // the compressed temp is gone

    ui.Remove("data.txt");
    ui.SelectTab(1);
    ui.Click(IdExtractBox);
    ui.Click(IdRunButton);
    MessageBoxSeen restored = ui.WaitBox();
    ASSERT_TRUE(restored.Handle);
    EXPECT_EQ(restored.Text.rfind(ui.Path("data.lzh") + "\r\r作成成功です！", 0), 0u) << restored.Text;
    EXPECT_NE(restored.Text.find("\r解凍しました！"), std::string::npos) << restored.Text;
    ui.Answer(restored, IDOK);
    EXPECT_EQ(ui.ReadFile("data.txt"), Text);
    ui.Close();
}

// The format box: ticked at a first start, saved in bit 6 of ChkBFlg, and
// a settings file from before the new format (bit 6 clear) keeps format 1.
TEST(MainWindow, FormatBoxRoundTripsThroughTheSettingsFile) {
    UiDriver ui("FormatBox");
    ui.Start();
    ui.MainWindow();
    EXPECT_TRUE(ui.Checked(IdNewFormatBox));
    ui.SelectTab(2);
    EXPECT_EQ(ui.Hint(IdNewFormatBox),
              "改ざんも見破る強固な新形式で暗号化します。\r旧バージョンの KagiRoku では開けません！");
    ui.Close();
    // (Bit 5: the password is masked at a first start too.)
    EXPECT_EQ(ui.Setting("KagiRoku", "ChkBFlg"), "0x60");

    ui.Start();
    ui.MainWindow();
    EXPECT_TRUE(ui.Checked(IdNewFormatBox));
    ui.SelectTab(2);
    ui.Click(IdNewFormatBox);
    ui.Close();
    EXPECT_EQ(ui.Setting("KagiRoku", "ChkBFlg"), "0x20");

    ui.Start();
    ui.MainWindow();
    EXPECT_FALSE(ui.Checked(IdNewFormatBox));
    ui.Close();

    ui.WriteSetting("KagiRoku", "ChkBFlg", "0x01");  // written by an older version
    ui.Start();
    ui.MainWindow();
    EXPECT_FALSE(ui.Checked(IdNewFormatBox));
    EXPECT_TRUE(ui.Checked(IdExecutableBox));
    ui.Close();
}

// Format 2 through the window and back; its failures have their own texts
// and leave nothing; a format-1 container still opens.
TEST(MainWindow, BothFormatsThroughTheWindow) {
    UiDriver ui("BothFormats");
    std::string old = MakeContainer(ui, "old", "secret");
    ui.Remove("old.txt");
    ui.WriteFile("new.txt", Text);
    ui.Start({ui.Path("new.txt")});
    ui.MainWindow();
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen done = ui.WaitBox(30000);
    ASSERT_TRUE(done.Handle);
    EXPECT_EQ(done.Text.rfind(ui.Path("new.&xt") + "\r\r作成成功です！　Size : ", 0), 0u) << done.Text;
    ui.Answer(done, IDOK);
    bool executable = true;
    ASSERT_TRUE(IsSealedContainer(ui.Path("new.&xt"), executable));
    EXPECT_FALSE(executable);
    ui.Remove("new.txt");

    // A changed byte in the body: the message says where; nothing is written.
    std::string sealed = ui.ReadFile("new.&xt");
    const int nameBlock = static_cast<unsigned char>(sealed[KR2_NAME_BLOCK_SIZE_OFFSET]) |
                          static_cast<unsigned char>(sealed[KR2_NAME_BLOCK_SIZE_OFFSET + 1]) << 8;
    const int firstChunk = KR2_CLEAR_HEADER_SIZE + nameBlock;
    std::string damaged = sealed;
    damaged[static_cast<std::size_t>(firstChunk) + 3] ^= 0x20;
    ui.WriteFile("damaged.&xt", damaged);
    struct Case {
        std::string container, password, text;
    };
    const Case cases[] = {
        {ui.Path("new.&xt"), "wrong", "\r\r作成パスワードが違います!"},
        {ui.Path("damaged.&xt"), "secret", "\r\r作成ﾌｧｲﾙが壊れています! (" + std::to_string(firstChunk) + " ﾊﾞｲﾄ目)"},
        {ui.Path("new.&xt"), "secret",
         ui.Path("new.txt") + "\r\r作成成功です！　Size : " + std::to_string(Text.size())},
        {old, "secret", ui.Path("old.txt") + "\r\r作成成功です！　Size : " + std::to_string(Text.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.container);
        ui.Type(IdSourceBox, c.container);  // routed to the decrypt tab by its content
        EXPECT_EQ(ui.ActiveTab(), 1);
        ui.TypePassword(c.password);
        ui.Click(IdRunButton);
        MessageBoxSeen box = ui.WaitBox(30000);
        ASSERT_TRUE(box.Handle);
        EXPECT_EQ(box.Text, c.text);
        ui.Answer(box, IDOK);
    }
    EXPECT_EQ(ui.ReadFile("new.txt"), Text);
    EXPECT_EQ(ui.ReadFile("old.txt"), Text);
    EXPECT_EQ(ui.Files(), (std::vector<std::string>{"KagiRoku.exe", "UNLHA32.DLL", "damaged.&xt", "new.&xt", "new.txt",
                                                    "old.&xt", "old.txt"}));
    ui.Close();
}

// Containers damaged at their end, as a broken download leaves them (the
// table every reader meets), opened with the right password in either
// language: the window tells the damage with its kind and place, never a
// wrong password or "not a container", and restores nothing.
TEST(MainWindow, DamagedEndsAreToldAsDamage) {
    UiDriver ui("DamagedEnds");
    std::string data;
    for (int i = 0; i < 2000; ++i)
        data += "abcdefgh";
    stubtest::MakeContainer(ui.Path("f1.exe"), "d.txt", data, "secret");
    stubtest::MakeSealed(ui.Path("f2.exe"), "d.txt", data, "secret");
    struct Case {
        std::string file;
        stubtest::Damage damage;  // kAt: the end of a container without a program
    };
    std::vector<Case> cases;
    for (const std::string format : {"f1", "f2"}) {
        const std::string whole = ui.ReadFile(format + ".exe");
        int n = 0;
        for (const stubtest::DamageCase& d : stubtest::DamageTable(whole.size())) {
            const std::string name = format + "-" + std::to_string(++n) + ".exe";
            ui.WriteFile(name, whole);
            stubtest::ApplyDamage(std::filesystem::u8path(ui.Path(name)), d);
            cases.push_back({name, d.expected});
        }
    }
    // Format 1 without a program: the password opens the check value, the
    // length byte at the end moved.
    MakeContainer(ui, "p", "secret");
    ui.Remove("p.txt");
    const std::string plain = ui.ReadFile("p.&xt");
    ui.WriteFile("p-cut.&xt", plain.substr(0, plain.size() - 1));
    ui.WriteFile("p-add1.&xt", plain + "Z");
    ui.WriteFile("p-add5.&xt", plain + "ZZZZZ");
    for (const char* name : {"p-cut.&xt", "p-add1.&xt", "p-add5.&xt"})
        cases.push_back({name, {stubtest::Damage::kAt}});

    const auto japanese = [](const stubtest::Damage& d) -> std::string {
        const std::string at = std::to_string(d.at), count = std::to_string(d.count);
        switch (d.kind) {
        case stubtest::Damage::kCut: return "ﾌｧｲﾙが途中で切れています! (ﾃﾞｰﾀの終わり: " + at + " ﾊﾞｲﾄ目)";
        case stubtest::Damage::kAppended:
            return "ﾌｧｲﾙが壊れています! (" + count + " ﾊﾞｲﾄが " + at + " ﾊﾞｲﾄ目から付け足されています)";
        case stubtest::Damage::kChanged: return "ﾌｧｲﾙが壊れています! (" + at + " ﾊﾞｲﾄ目が書き換えられています)";
        default: return "ﾌｧｲﾙの終わりが壊れています (切れているか、付け足されています)!";
        }
    };
    const auto english = [](const stubtest::Damage& d) -> std::string {
        const std::string at = std::to_string(d.at), count = std::to_string(d.count);
        switch (d.kind) {
        case stubtest::Damage::kCut: return "The file is cut short: its data ends at byte " + at + "!";
        case stubtest::Damage::kAppended:
            return "The file is damaged: " + count + (d.count == 1 ? " byte" : " bytes") + " appended at byte " + at +
                   "!";
        case stubtest::Damage::kChanged: return "The file is damaged: changed at byte " + at + "!";
        default: return "The end of the file is damaged (cut or appended)!";
        }
    };
    // The files of the case's folder but the settings the window keeps.
    const auto files = [&ui] {
        std::vector<std::string> names = ui.Files();
        names.erase(std::remove(names.begin(), names.end(), "KagiRoku.INI"), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    for (const bool inEnglish : {false, true}) {
        SCOPED_TRACE(inEnglish ? "en" : "ja");
        ui.WriteSetting("KagiRoku", "Language", inEnglish ? "en" : "ja");
        ui.Start();
        ui.MainWindow();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            ui.Type(IdSourceBox, ui.Path(c.file));  // routed to the decrypt tab by its content
            EXPECT_EQ(ui.ActiveTab(), 1);
            ui.TypePassword("secret");
            ui.Click(IdRunButton);
            MessageBoxSeen box = ui.WaitBox(30000);
            ASSERT_TRUE(box.Handle);
            EXPECT_EQ(box.Text, inEnglish ? "\r\r" + english(c.damage) : "\r\r作成" + japanese(c.damage));
            ui.Answer(box, IDOK);
            EXPECT_EQ(files(), before);
        }
        ui.Close();
    }
}

// Cancel on the progress dialog while the file is being enciphered: the run
// stops, the dialog goes, the message says so, no file is left behind and
// the output it would have replaced is as it was. Meanwhile the window takes
// messages and repaints (the overwrite question does not stay on it), and
// the dialog first says that the key is being made.
TEST(MainWindow, CancelOnTheProgressDialogLeavesNothing) {
    UiDriver ui("Cancel");
    ui.WriteFile("big.bin", std::string(400 << 20, 'k'));
    ui.WriteFile("big.&in", "the older container");
    // The files of the case's folder but the settings the window keeps.
    const auto files = [&ui] {
        std::vector<std::string> names = ui.Files();
        names.erase(std::remove(names.begin(), names.end(), "KagiRoku.INI"), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    ui.Start({ui.Path("big.bin")});
    ui.MainWindow();
    ui.TypePassword("secret");
    const RECT client = ClientOnScreen(ui.MainWindow());
    const std::vector<DWORD> idle = ScreenPixels(client);
    ASSERT_FALSE(idle.empty());
    ui.Click(IdRunButton);
    MessageBoxSeen ask = ui.WaitBox();
    ASSERT_TRUE(ask.Handle);
    ASSERT_TRUE(ask.HasYesNo);
    ui.Answer(ask, IDYES);
    HWND dialog = ui.WaitWindow(ProgressDialogClass);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ui.ChildText(dialog, IdProgressFile), ui.Path("big.bin"));
    std::vector<std::string> statuses;
    for (int waited = 0; waited < 60000; waited += 10) {
        std::string status = ui.ChildText(dialog, IdProgressStatus);
        if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
        if (status.rfind("暗号化中...", 0) == 0 && status != "暗号化中...  0%") break;
        Sleep(10);
    }
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "ﾊﾟｽﾜｰﾄﾞから鍵を作成中...");
    ASSERT_EQ(statuses.back().rfind("暗号化中...", 0), 0u) << statuses.back();
    // The window behind the dialog still answers, and has painted where the
    // question was: outside the dialog it looks as before the run (a blinking
    // caret aside).
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutA(ui.MainWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 500, &result));
    RECT dialogRect;
    GetWindowRect(dialog, &dialogRect);
    const std::vector<DWORD> during = ScreenPixels(client);
    ASSERT_EQ(during.size(), idle.size());
    EXPECT_LT(DifferingPixels(idle, during, client, dialogRect), 100);
    EXPECT_FALSE(IsWindowEnabled(ui.MainWindow()));

    const DWORD pressed = GetTickCount();
    ui.PressButton(dialog, IdProgressCancel);
    MessageBoxSeen box = ui.WaitBox(30000);
    const DWORD stopped = GetTickCount() - pressed;
    ASSERT_TRUE(box.Handle);
    std::printf("cancel while enciphering: the message after %lu ms\n", static_cast<unsigned long>(stopped));
    EXPECT_EQ(box.Text, ui.Path("big.&in") + "\r\r中止しました！\rﾌｧｲﾙは作成していません");
    EXPECT_FALSE(IsWindow(dialog));
    ui.Answer(box, IDOK);
    EXPECT_EQ(ui.Files(), before);
    EXPECT_EQ(ui.ReadFile("big.&in"), "the older container");
    EXPECT_TRUE(IsWindowEnabled(ui.MainWindow()));
    ui.Close();
}

// Asked to close from outside while a run goes on (the task bar): the run is
// cancelled and says so, nothing is left, and the window stays.
TEST(MainWindow, CloseDuringARunCancelsIt) {
    UiDriver ui("CloseDuringRun");
    // Large enough that the run is still going when the close arrives, now
    // that reading, enciphering and writing overlap.
    ui.WriteFile("a.txt", std::string(400 << 20, 't'));
    // The files of the case's folder but the settings the window keeps.
    const auto files = [&ui] {
        std::vector<std::string> names = ui.Files();
        names.erase(std::remove(names.begin(), names.end(), "KagiRoku.INI"), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    HWND dialog = ui.WaitWindow(ProgressDialogClass);
    ASSERT_TRUE(dialog);
    PostMessageA(ui.MainWindow(), WM_CLOSE, 0, 0);
    MessageBoxSeen box = ui.WaitBox(30000);
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Text, ui.Path("a.&xt") + "\r\r中止しました！\rﾌｧｲﾙは作成していません");
    ui.Answer(box, IDOK);
    EXPECT_TRUE(ui.Running());
    EXPECT_EQ(ui.Files(), before);
    ui.Close();
}

// The window in English (as chosen in the settings file): its captions and
// hints, its accelerators, a field error, a mistyped confirmation, the
// replace question (Enter keeps the file) and a run there and back.
TEST(MainWindow, TheWindowInEnglish) {
    UiDriver ui("English");
    ui.WriteSetting("KagiRoku", "Language", "en");
    ui.WriteSetting("KagiRoku", "ChkBFlg", "0x60");
    ui.WriteFile("a.txt", Text);
    ui.WriteFile("a.&xt", "old");
    ui.Start();
    ui.MainWindow();
    const std::pair<int, const char*> captions[] = {
        {IdSourceLabel, "File &to encrypt:"},
        {IdOutputLabel, "&Save as:"},
        {IdEncryptPasswordLabel, "&Password:"},
        {IdConfirmLabel, "&Confirm:"},
        {IdRunButton, "&Run"},
        {IdDeleteSourceBox, "&Delete the original after"},
        {IdContainerLabel, "File &to decrypt:"},
        {IdCheckButton, "&Check name"},
        {IdHidePasswordBox, "Hide password"},
        {IdLanguageLabel, "&Language:"},
    };
    for (const auto& [id, caption] : captions)
        EXPECT_EQ(ui.Text(id), caption) << id;
    EXPECT_EQ(ui.ListItems(IdLanguageBox), (std::vector<std::string>{"日本語", "English"}));
    EXPECT_EQ(ui.Hint(IdRunButton), "Encrypts the file.");
    EXPECT_EQ(ui.Hint(IdOutputBox), "Filled in when you pick the file to encrypt\r   (default extension: .&* )");
    ui.PressAlt('c');
    EXPECT_EQ(ui.FocusId(), IdConfirmEdit);
    ui.PressAlt('t');
    EXPECT_EQ(ui.FocusId(), IdSourceBox);

    // A field error names the field without its accelerator.
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    MessageBoxSeen box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "KagiRoku - Error");
    EXPECT_EQ(box.Text, "\r\rFile to encrypt: missing.");
    ui.Answer(box, IDOK);

    ui.Type(IdSourceBox, ui.Path("a.txt"));
    ui.Type(IdConfirmEdit, "secreT");
    ui.Click(IdRunButton);
    box = ui.WaitBox();
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Text, "\"Password\" and \"Confirm\" differ!\rType the same password twice.");
    ui.Answer(box, IDOK);

    ui.Type(IdConfirmEdit, "secret");
    ui.Click(IdRunButton);
    MessageBoxSeen ask = ui.WaitBox();
    ASSERT_TRUE(ask.Handle);
    EXPECT_TRUE(ask.HasYesNo);
    EXPECT_EQ(ask.Caption, "KagiRoku");
    EXPECT_EQ(ask.Text, ui.Path("a.&xt") + "\rThe encrypted file already exists!\rReplace it?");
    ui.AnswerWithEnter(ask);
    EXPECT_EQ(ui.ReadFile("a.&xt"), "old");
    ui.Click(IdRunButton);
    ask = ui.WaitBox();
    ASSERT_TRUE(ask.Handle);
    ui.Answer(ask, IDYES);
    MessageBoxSeen done = ui.WaitBox(30000);
    ASSERT_TRUE(done.Handle);
    EXPECT_EQ(done.Text.rfind(ui.Path("a.&xt") + "\r\rDone! Size: ", 0), 0u) << done.Text;
    EXPECT_EQ(done.Caption, "KagiRoku");
    ui.Answer(done, IDOK);

    ui.Remove("a.txt");
    ui.SelectTab(1);
    EXPECT_EQ(ui.Hint(IdRunButton), "Decrypts the file.");
    ui.Type(IdContainerBox, ui.Path("a.&xt"));
    // A wrong password is an error, with the error boxes' caption.
    ui.Type(IdPasswordEdit, "secreT");
    ui.Click(IdRunButton);
    box = ui.WaitBox(30000);
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "KagiRoku - Error");
    ui.Answer(box, IDOK);
    ui.Type(IdPasswordEdit, "secret");
    ui.Click(IdRunButton);
    done = ui.WaitBox(30000);
    ASSERT_TRUE(done.Handle);
    EXPECT_NE(done.Text.find("Done! Size: "), std::string::npos) << done.Text;
    ui.Answer(done, IDOK);
    EXPECT_EQ(ui.ReadFile("a.txt"), Text);
    ui.Close();
    EXPECT_EQ(ui.Setting("KagiRoku", "Language"), "en");
}

}  // namespace
}  // namespace kagiroku
