// Screenshots of the main window's three tabs, taken from the screen as a user sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/WideText.h"
#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/ProgressDialog.h"

namespace kagiroku {
namespace {

// Writes a screen area as a 24-bit bottom-up BMP file.
bool SaveScreenImage(RECT r, const std::string& path) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    const std::vector<DWORD> screen = ScreenPixels(r);
    if (screen.empty()) return false;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD p = screen[static_cast<std::size_t>(y) * width + x];
            char* out = &pixels[static_cast<std::size_t>(height - 1 - y) * stride + x * 3];
            out[0] = static_cast<char>(p & 0xFF);
            out[1] = static_cast<char>((p >> 8) & 0xFF);
            out[2] = static_cast<char>((p >> 16) & 0xFF);
        }

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

bool SaveWindowImage(HWND window, const std::string& path) {
    RECT r;
    GetWindowRect(window, &r);
    return SaveScreenImage(r, path);
}

TEST(Screenshots, ThreeTabs) {
    UiDriver ui("Screenshots");
    // A document in a folder a user would have, rather than the build's folder.
    const std::string folder = "C:\\書類\\";
    CreateDirectoryW(Wide(folder).c_str(), nullptr);
    {
        std::ofstream document(std::filesystem::u8path(folder + "報告書.txt"), std::ios::binary);
        document << "quarterly figures\r\n";
    }
    ui.Start({folder + "報告書.txt"});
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
    ui.Close();
}

// The progress dialog over the window, while a large file is enciphered.
TEST(Screenshots, ProgressDialog) {
    UiDriver ui("ScreenshotProgress");
    {
        std::ofstream document(std::filesystem::u8path(ui.Path("議事録.txt")), std::ios::binary);
        document << std::string(160 << 20, 'k');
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
