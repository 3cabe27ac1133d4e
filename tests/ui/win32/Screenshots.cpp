// Screenshots of the main window's three tabs, taken from the screen as a user sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/text/WideText.h"
#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/ProgressDialog.h"

namespace kagiroku {
namespace {

// The three tabs and the password's hint: in Japanese as a first start shows
// them, or in English (chosen in the settings file, otherwise as at a first
// start), with a document in a folder a user would have.
void TakeThreeTabs(const std::string& caseName, bool english) {
    UiDriver ui(caseName);
    const std::string folder = english ? "C:\\Documents\\" : "C:\\書類\\";
    const std::string document = folder + (english ? "report.txt" : "報告書.txt");
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    {
        std::ofstream file(std::filesystem::u8path(document), std::ios::binary);
        file << "quarterly figures\r\n";
    }
    if (english) {
        ui.WriteSetting("KagiRoku", "Language", "en");
        ui.WriteSetting("KagiRoku", "ChkBFlg", "0x60");
        ui.WriteSetting("KagiRoku", "MkpwFlg", "0x03");
        ui.WriteSetting("KagiRoku", "MkpwNum", "20");
    }
    ui.Start({document});
    HWND window = ui.MainWindow();
    SetWindowPos(window, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    ui.TypePassword("Kagi-2024");
    const char* names[] = {"encrypt", "decrypt", "settings"};
    for (int tab = 0; tab < 3; ++tab) {
        ui.SelectTab(tab);
        Sleep(400);
        EXPECT_TRUE(SaveWindowImage(window, ui.Path(std::string(names[tab]) + ".bmp"))) << names[tab];
    }
    // The password field's hint over the window: blue, broken at "\r".
    ui.SelectTab(0);
    std::string hint = ui.Hint(IdPasswordEdit, 3000, true);
    EXPECT_FALSE(hint.empty());
    RECT area, hintRect = ui.LastHintRect();
    GetWindowRect(window, &area);
    UnionRect(&area, &area, &hintRect);
    EXPECT_TRUE(SaveScreenImage(area, ui.Path("hint.bmp")));
    // A generated password, shown once over the window.
    ui.Click(IdGenerateButton);
    MessageBoxSeen shown = ui.WaitBox();
    EXPECT_TRUE(shown.Handle);
    if (shown.Handle) {
        Sleep(300);
        RECT dialogRect;
        GetWindowRect(window, &area);
        GetWindowRect(shown.Handle, &dialogRect);
        UnionRect(&area, &area, &dialogRect);
        EXPECT_TRUE(SaveScreenImage(area, ui.Path("generator.bmp")));
        ui.Answer(shown, IDOK);
    }
    ui.Close();
}

TEST(Screenshots, ThreeTabs) { TakeThreeTabs("Screenshots", false); }

TEST(Screenshots, ThreeTabsInEnglish) { TakeThreeTabs("ScreenshotsEn", true); }

// The progress dialog over the window, while a file large enough to keep it open is enciphered.
TEST(Screenshots, ProgressDialog) {
    UiDriver ui("ScreenshotProgress");
    {
        std::ofstream document(std::filesystem::u8path(ui.Path("議事録.txt")), std::ios::binary);
        document << std::string(400 << 20, 'k');
    }
    ui.Start({ui.Path("議事録.txt")});
    HWND window = ui.MainWindow();
    SetWindowPos(window, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    ui.TypePassword("Kagi-2024");
    ui.Click(IdRunButton);
    HWND dialog = ui.WaitWindow(ProgressDialogClass);
    ASSERT_TRUE(dialog);
    for (int waited = 0; waited < 60000; waited += 20) {
        const std::string status = ui.ChildText(dialog, IdProgressStatus);
        if (status.rfind("暗号化中...", 0) == 0 && status.size() > std::string("暗号化中...  9%").size()) break;
        Sleep(20);
    }
    Sleep(100);
    RECT area, dialogRect;
    GetWindowRect(window, &area);
    GetWindowRect(dialog, &dialogRect);
    UnionRect(&area, &area, &dialogRect);
    EXPECT_TRUE(SaveScreenImage(area, ui.Path("progress.bmp")));
    MessageBoxSeen done = ui.WaitBox(120000);
    ASSERT_TRUE(done.Handle);
    ui.Answer(done, IDOK);
    ui.Close();
}

}  // namespace
}  // namespace kagiroku
