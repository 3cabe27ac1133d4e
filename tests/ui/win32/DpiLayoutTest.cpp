// The main window at 96, 120, 144 and 192 dpi (Wine's LogPixels), in Japanese
// and in English: the 96-dpi layout scaled, nothing overlapping or clipped,
// every text fitting its control in the language's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/text/WideText.h"
#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"
#include "ui/win32/ProgressDialog.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/ScopedGdi.h"

namespace kagiroku {
namespace {

// Every control of the window, and those that hold others.
const int Controls[] = {
    IdPages,
    IdEncryptTab,
    IdDecryptTab,
    IdSettingsTab,
    IdSourceLabel,
    IdSourceBox,
    IdBrowseSourceButton,
    IdOutputLabel,
    IdOutputBox,
    IdBrowseOutputButton,
    IdEncryptPasswordLabel,
    IdGenerateButton,
    IdEncryptOptionsGroup,
    IdExecutableBox,
    IdCompressBox,
    IdDeleteSourceBox,
    IdContainerLabel,
    IdContainerBox,
    IdBrowseContainerButton,
    IdRestoreNoteLabel,
    IdDecryptPasswordLabel,
    IdDecryptOptionsGroup,
    IdExtractBox,
    IdCheckButton,
    IdEnvironmentGroup,
    IdHideHintsBox,
    IdHidePasswordBox,
    IdGeneratorGroup,
    IdSymbolsBox,
    IdDigitsBox,
    IdUpperBox,
    IdLengthLabel,
    IdLengthEdit,
    IdAboutPanel,
    IdTitleLabel,
    IdVersionLabel,
    IdFormatGroup,
    IdNewFormatBox,
    IdPasswordEdit,
    IdRunButton,
    IdConfirmLabel,
    IdConfirmEdit,
    IdLanguageLabel,
    IdLanguageBox,
    IdExplorerGroup,
    IdSendToBox,
    IdContextMenuBox,
    IdStrengthLabel,
};
bool IsContainer(int id) {
    switch (id) {
    case IdPages:
    case IdEncryptTab:
    case IdDecryptTab:
    case IdSettingsTab:
    case IdEncryptOptionsGroup:
    case IdDecryptOptionsGroup:
    case IdEnvironmentGroup:
    case IdGeneratorGroup:
    case IdFormatGroup:
    case IdExplorerGroup:
    case IdAboutPanel: return true;
    default: return false;
    }
}
// Sized by their texts, or following the window's width: only their place scales.
bool SizedByItself(int id) {
    switch (id) {
    case IdPages:
    case IdEncryptTab:
    case IdDecryptTab:
    case IdSettingsTab:
    case IdSourceLabel:
    case IdOutputLabel:
    case IdEncryptPasswordLabel:
    case IdContainerLabel:
    case IdDecryptPasswordLabel:
    case IdRestoreNoteLabel:
    case IdLengthLabel:
    case IdStrengthLabel:
    case IdTitleLabel:
    case IdVersionLabel:
    case IdConfirmLabel:
    case IdLanguageLabel:
    case IdLanguageBox:
    case IdSourceBox:
    case IdOutputBox:
    case IdContainerBox:
    case IdPasswordEdit:
    case IdConfirmEdit: return true;
    default: return false;
    }
}

void SetLogPixels(DWORD dpi) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

// A control's rectangle in its parent's client area.
RECT InParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The languages the window is laid out in: the name in the case folders, the
// settings value, and the faces the window then uses.
struct Speech {
    std::string name, value;
    FaceSet faces;
};
const Speech Japanese = {"", "ja", FaceSet::Japanese};
const Speech English = {"En", "en", FaceSet::SystemUi};

// A window about to start in the language, as a first start would show it
// (the password masked, its confirmation shown).
void SpeakAtStart(UiDriver& ui, const Speech& speech) {
    ui.WriteSetting("KagiRoku", "Language", speech.value);
    ui.WriteSetting("KagiRoku", "ChkBFlg", "0x60");
    UseFaces(speech.faces);
}

// The size a caption takes in the window's font at this resolution.
SIZE TextSize(int id, const std::string& caption, int dpi) {
    TFontLook look{"ＭＳ Ｐゴシック", 12};
    if (id == IdTitleLabel) look = {"ＭＳ Ｐ明朝", 27, fsBold | fsUnderline};
    if (id == IdVersionLabel) look = {"Century", 15};
    const ScopedGetDC dc(nullptr);
    const ScopedSelect font(dc, UiFontAt(look, dpi));
    RECT r = {0, 0, 0, 0};
    const std::wstring wide = Wide(caption);
    DrawTextW(dc, wide.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    return {r.right, r.bottom};
}

struct Seen {
    RECT place;  // in the parent's client area
};

int Distance(DWORD a, DWORD b) {
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// The pixels of a caption's ink in an image, and the box around them.
struct Ink {
    int width = 0, height = 0;
    std::vector<char> marked;
    std::vector<POINT> pixels;
    RECT box = {0, 0, 0, 0};
    bool Has(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && marked[static_cast<std::size_t>(y) * width + x];
    }
};

// The ink within `area` of an image `width` pixels wide: a pixel is ink when
// it lies at least a quarter as far from the background as the farthest pixel
// there, so that smoothed edges count alike in black and in grey. In the rows
// marked in `lined` (a frame's line runs through them) the ink joined to
// either side of the area is the line's, not the caption's.
Ink InkOf(const std::vector<DWORD>& pixels, int width, const RECT& area, DWORD background,
          const std::vector<bool>& lined = {}) {
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    int farthest = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            farthest = std::max(farthest, Distance(at(x, y), background));
    Ink ink;
    ink.width = width;
    ink.height = static_cast<int>(pixels.size()) / width;
    ink.marked.resize(pixels.size());
    if (farthest < 32) return ink;
    const auto isInk = [&](int x, int y) { return 4 * Distance(at(x, y), background) >= farthest; };
    for (int y = area.top; y < area.bottom; ++y) {
        int from = area.left, to = area.right;
        if (static_cast<std::size_t>(y) < lined.size() && lined[y]) {
            while (from < to && isInk(from, y))
                ++from;
            while (to > from && isInk(to - 1, y))
                --to;
        }
        for (int x = from; x < to; ++x)
            if (isInk(x, y)) {
                if (ink.pixels.empty()) ink.box = {x, y, x + 1, y + 1};
                ink.pixels.push_back({x, y});
                ink.marked[static_cast<std::size_t>(y) * width + x] = 1;
                ink.box = {std::min(ink.box.left, static_cast<LONG>(x)), ink.box.top,
                           std::max(ink.box.right, static_cast<LONG>(x + 1)), y + 1};
            }
    }
    return ink;
}

// The pixels of `whole` that `drawn` lacks, the two laid on each other where
// they agree best near the top left corners of their boxes.
std::size_t Missing(const Ink& whole, const Ink& drawn) {
    std::size_t fewest = whole.pixels.size();
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            std::size_t missing = 0;
            for (const POINT& p : whole.pixels)
                missing +=
                    !drawn.Has(p.x - whole.box.left + drawn.box.left + dx, p.y - whole.box.top + drawn.box.top + dy);
            fewest = std::min(fewest, missing);
        }
    return fewest;
}

// A caption drawn whole, black on white, in the font of the control's look at
// this resolution (its accelerator underlined, as the window shows it). Its
// height goes to `height`.
Ink UnclippedInk(const std::string& caption, const TFontLook& look, int dpi, bool oneLine, int& height) {
    const std::wstring wide = Wide(caption);
    const ScopedGetDC screen(nullptr);
    const ScopedMemoryDC memory(screen);
    const ScopedSelect font(memory, UiFontAt(look, dpi));
    const UINT format = DT_LEFT | DT_EXPANDTABS | (oneLine ? DT_SINGLELINE : 0);
    RECT r = {0, 0, 0, 0};
    DrawTextW(memory, wide.c_str(), -1, &r, DT_CALCRECT | format);
    height = r.bottom;
    const int width = r.right + 8, rows = r.bottom + 8;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const ScopedBitmap bitmap(CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const ScopedSelect selected(memory, bitmap);
    const RECT all = {0, 0, width, rows};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    RECT place = {4, 4, width, rows};
    DrawTextW(memory, wide.c_str(), -1, &place, format);
    GdiFlush();
    const auto* first = static_cast<const DWORD*>(bits);
    const std::vector<DWORD> pixels(first, first + static_cast<std::size_t>(width) * rows);
    return InkOf(pixels, width, all, 0xFFFFFF);
}

// Waits until the program has painted what a control's change (its state
// set from outside, as the system does) left to paint: the update region goes
// at the start of its painting, the next message is taken after it.
void WaitPainted(UiDriver& ui, HWND control) {
    for (int i = 0; i < 200 && GetUpdateRect(control, nullptr, FALSE); ++i)
        Sleep(5);
    ui.Sync();
}

// The screen's pixels in an area once they stay the same (the display takes
// a program's drawing a little after the program is done with it).
std::vector<DWORD> SettledPixels(const RECT& area) {
    std::vector<DWORD> pixels = ScreenPixels(area);
    for (int i = 0; i < 40; ++i) {
        Sleep(25);
        std::vector<DWORD> again = ScreenPixels(area);
        if (again == pixels) break;
        pixels.swap(again);
    }
    return pixels;
}

// Every caption of the visible tab drawn as it shows, enabled and greyed: its
// ink that of the caption drawn whole (no letter cut), and greyed in the same
// place as enabled.
void CheckCaptionsAsDrawn(UiDriver& ui, int dpi) {
    const auto scaled = [dpi](LONG pixels) { return MulDiv(pixels, dpi, 96); };
    const DWORD face = [] {
        const COLORREF c = GetSysColor(COLOR_BTNFACE);
        return static_cast<DWORD>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }();
    // No hint over the window.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    for (const int id : Controls) {
        HWND control = ui.Control(id);
        const std::string kind = ClassOf(control);
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        const int type = style & BS_TYPEMASK;
        const std::string caption = ui.Text(id);
        // The picture button draws its own caption beside its picture.
        if (!IsWindowVisible(control) || caption.empty() || (kind != "Static" && kind != "Button") ||
            (kind == "Button" && type == BS_OWNERDRAW))
            continue;
        SCOPED_TRACE(caption);
        TFontLook look{"ＭＳ Ｐゴシック", 12};
        if (id == IdTitleLabel) look = {"ＭＳ Ｐ明朝", 27, fsBold | fsUnderline};
        if (id == IdVersionLabel) look = {"Century", 15};
        int textHeight = 0;
        const Ink whole = UnclippedInk(caption, look, dpi, kind == "Button", textHeight);

        RECT onScreen;
        GetWindowRect(control, &onScreen);
        const int width = onScreen.right - onScreen.left, height = onScreen.bottom - onScreen.top;
        // Where the caption lies: a check box's right of its square, a
        // button's inside its frame, a group's on its top edge.
        RECT area = {0, 0, width, height};
        if (kind == "Button" && type == BS_AUTOCHECKBOX) area.left = scaled(12) + 2;
        if (kind == "Button" && type == BS_PUSHBUTTON) InflateRect(&area, -4, -4);
        if (kind == "Button" && type == BS_GROUPBOX) area = {3, 0, width - 3, std::min(height, textHeight)};
        RECT seen[2];
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(enabled ? "enabled" : "greyed");
            EnableWindow(control, enabled);
            WaitPainted(ui, control);
            const std::vector<DWORD> pixels = SettledPixels(onScreen);
            ASSERT_FALSE(pixels.empty());
            std::vector<bool> frameRows;
            if (kind == "Button" && type == BS_GROUPBOX) {
                frameRows.resize(static_cast<std::size_t>(area.bottom));
                for (int y = 0; y < area.bottom; ++y)
                    frameRows[y] = Distance(pixels[static_cast<std::size_t>(y) * width + area.right - 1], face) > 16;
            }
            const Ink ink = InkOf(pixels, width, area, face, frameRows);
            seen[enabled ? 0 : 1] = ink.box;
            // Every pixel of the caption drawn whole is there, but for a
            // smoothed edge's few.
            EXPECT_LE(Missing(whole, ink), 2 + whole.pixels.size() / 50)
                << "of " << whole.pixels.size() << ", drawn " << ink.box.left << ".." << ink.box.right;
        }
        EnableWindow(control, TRUE);
        WaitPainted(ui, control);
        EXPECT_NEAR(seen[1].left, seen[0].left, 1);
        EXPECT_NEAR(seen[1].top, seen[0].top, 1);
        EXPECT_NEAR(seen[1].right, seen[0].right, 1);
    }
}

// The window laid out at dpi, on each of its tabs, against the 96-dpi layout
// (recorded when dpi is 96); a picture of the encrypt tab as `picture`.
void CheckLayout(UiDriver& ui, HWND window, int dpi, std::map<int, Seen>& at96, const std::string& picture,
                 bool asDrawn = false) {
    const auto scaled = [dpi](LONG pixels) { return MulDiv(pixels, dpi, 96); };

    // The client area is the layout's 352 x 289, scaled.
    RECT client;
    GetClientRect(window, &client);
    EXPECT_NEAR(client.right, scaled(352), 1);
    EXPECT_NEAR(client.bottom, scaled(289), 1);

    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        ui.SelectTab(tab);
        std::vector<std::pair<int, RECT>> leaves;
        for (const int id : Controls) {
            SCOPED_TRACE(id);
            HWND control = ui.Control(id);
            ASSERT_TRUE(control);
            if (!IsWindowVisible(control)) continue;
            const RECT place = InParent(control);
            if (dpi == 96) at96[id] = {place};
            // Within a pixel of the 96-dpi layout scaled (its place; its size
            // too where the layout sets it).
            const auto reference = at96.find(id);
            if (reference != at96.end() && id != IdEncryptTab && id != IdDecryptTab && id != IdSettingsTab) {
                const RECT& r96 = reference->second.place;
                EXPECT_NEAR(place.left, scaled(r96.left), 1);
                EXPECT_NEAR(place.top, scaled(r96.top), 1);
                if (!SizedByItself(id)) {
                    EXPECT_NEAR(place.right - place.left, scaled(r96.right - r96.left), 1);
                    EXPECT_NEAR(place.bottom - place.top, scaled(r96.bottom - r96.top), 1);
                }
            }
            // Not clipped by its parent.
            RECT parent;
            GetClientRect(GetParent(control), &parent);
            EXPECT_GE(place.left, 0);
            EXPECT_GE(place.top, 0);
            EXPECT_LE(place.right, parent.right);
            EXPECT_LE(place.bottom, parent.bottom);
            // Its text fits: a check box's beside its square, a button's
            // inside its frame, a group's caption on its frame.
            const std::string caption = ui.Text(id);
            const std::string kind = ClassOf(control);
            const LONG style = GetWindowLongW(control, GWL_STYLE);
            const int width = place.right - place.left, height = place.bottom - place.top;
            if (!caption.empty() && (kind == "Static" || kind == "Button")) {
                const SIZE text = TextSize(id, caption, dpi);
                int room = width;
                const int type = style & BS_TYPEMASK;
                if (kind == "Button" && type == BS_AUTOCHECKBOX) room -= scaled(12) + 1 + scaled(4);
                if (kind == "Button" && type == BS_PUSHBUTTON) room -= scaled(4);
                if (kind == "Button" && type == BS_GROUPBOX) room -= scaled(16);
                if (kind == "Button" && type == BS_OWNERDRAW) room -= scaled(32) + scaled(2);
                EXPECT_LE(text.cx, room) << caption;
                if (type != BS_GROUPBOX) {
                    EXPECT_LE(text.cy, height) << caption;
                }
            }
            if (kind == "Button" && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
                EXPECT_GE(height, scaled(12) + 1);
            }
            RECT onScreen;
            GetWindowRect(control, &onScreen);
            if (!IsContainer(id)) leaves.push_back({id, onScreen});
        }
        if (asDrawn) CheckCaptionsAsDrawn(ui, dpi);
        // No two controls share a pixel.
        for (std::size_t i = 0; i < leaves.size(); ++i)
            for (std::size_t j = i + 1; j < leaves.size(); ++j) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &leaves[i].second, &leaves[j].second))
                    << leaves[i].first << " and " << leaves[j].first;
            }
        if (tab == 0 && !picture.empty()) {
            Sleep(400);
            EXPECT_TRUE(SaveWindowImage(window, picture));
        }
    }
}

TEST(DpiLayout, TheLayoutScalesAndEveryTextFitsInBothLanguages) {
    for (const Speech& speech : {Japanese, English}) {
        SCOPED_TRACE(speech.value);
        std::map<int, Seen> at96;
        for (const int dpi : {96, 120, 144, 192}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi");
            SetLogPixels(static_cast<DWORD>(dpi));
            UiDriver ui("DpiLayout" + speech.name + std::to_string(dpi));
            SpeakAtStart(ui, speech);
            ui.Start();
            HWND window = ui.MainWindow();
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
            CheckLayout(ui, window, dpi, at96,
                        dpi == 96 || dpi == 192 ? ui.Path("encrypt-" + std::to_string(dpi) + ".bmp") : std::string(),
                        true);
            ui.Close();
        }
    }
    UseFaces(FaceSet::Japanese);
    SetLogPixels(96);
}

// Picked on the settings tab, the other language takes over at once: every
// caption anew, laid out and fitting in its fonts; the choice is kept.
TEST(DpiLayout, AnotherLanguageTakesOverAtOnce) {
    SetLogPixels(144);
    UiDriver ui("DpiLanguage");
    SpeakAtStart(ui, Japanese);
    ui.Start();
    HWND window = ui.MainWindow();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    ui.SelectTab(2);
    ui.Pick(IdLanguageBox, 1);
    EXPECT_EQ(ui.Setting("KagiRoku", "Language"), "en");
    EXPECT_EQ(ui.Text(IdSourceLabel), "File &to encrypt:");
    EXPECT_EQ(ui.Text(IdConfirmLabel), "&Confirm:");
    EXPECT_EQ(ui.Text(IdHidePasswordBox), "Hide password");
    UseFaces(FaceSet::SystemUi);
    std::map<int, Seen> none;
    CheckLayout(ui, window, 144, none, "");
    ui.SelectTab(0);
    EXPECT_EQ(ui.Hint(IdBrowseSourceButton), "Opens a dialog to pick the file to encrypt.");

    ui.SelectTab(2);
    ui.Pick(IdLanguageBox, 0);
    UseFaces(FaceSet::Japanese);
    EXPECT_EQ(ui.Text(IdSourceLabel), "&T.暗号化対象ファイル名：");
    EXPECT_EQ(ui.Text(IdHidePasswordBox), "ﾊﾟｽﾜｰﾄﾞの非表示");
    CheckLayout(ui, window, 144, none, "");
    ui.Close();
    EXPECT_EQ(ui.Setting("KagiRoku", "Language"), "ja");
    SetLogPixels(96);
}

// The tab strip of the settings tab as it shows (rows of `width` pixels),
// with the focus on the language box (its accelerator in Japanese), not on the tabs.
std::vector<DWORD> SettingsTabStrip(UiDriver& ui, int& width) {
    ui.PressAlt('g');
    ui.Sync();
    Sleep(400);
    const RECT pages = ui.Rect(IdPages), sheet = ui.Rect(IdSettingsTab);
    width = pages.right - pages.left;
    return ScreenPixels({pages.left, pages.top, pages.right, sheet.top - 2});
}

// Switched from English to Japanese, the tab strip holds the Japanese tabs
// only: right of where a window started in Japanese ends its last tab, the
// strip is bare, with no piece of a wider English tab left there.
TEST(DpiLayout, ASwitchedLanguageLeavesNoPieceOfTheOldTabs) {
    SetLogPixels(96);
    std::vector<DWORD> strips[2];
    int width = 0;
    for (const bool switched : {false, true}) {
        UiDriver ui(switched ? "DpiSwitchedTabs" : "DpiJapaneseTabs");
        SpeakAtStart(ui, switched ? English : Japanese);
        ui.Start();
        HWND window = ui.MainWindow();
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
        ui.SelectTab(2);
        if (switched) ui.Pick(IdLanguageBox, 0);
        strips[switched] = SettingsTabStrip(ui, width);
        ui.Close();
    }
    UseFaces(FaceSet::Japanese);
    ASSERT_GT(width, 0);
    const std::size_t rows = std::min(strips[0].size(), strips[1].size()) / static_cast<std::size_t>(width);
    ASSERT_GT(rows, 10u);
    // The bare strip's colour, at its top right; the last column of a tab in
    // the window started in Japanese.
    const DWORD bare = strips[0][static_cast<std::size_t>(width) - 1];
    int tabsEnd = 0;
    for (std::size_t y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (strips[0][y * width + x] != bare) tabsEnd = std::max(tabsEnd, x);
    ASSERT_LT(tabsEnd, width - 20);
    std::size_t stale = 0;
    for (std::size_t y = 0; y < rows; ++y)
        for (int x = tabsEnd + 2; x < width; ++x)
            stale += strips[1][y * width + x] != bare;
    EXPECT_EQ(stale, 0u) << "right of column " << tabsEnd;
}

// Moved to a monitor of another resolution (WM_DPICHANGED), the window lays
// itself out again at that resolution. (The system passes the suggested
// rectangle; without one the window keeps its place and scales its size.)
TEST(DpiLayout, AChangedResolutionLaysTheWindowOutAgain) {
    std::map<int, Seen> at96;
    SetLogPixels(96);
    UiDriver ui("DpiChanged");
    ui.Start();
    HWND window = ui.MainWindow();
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
    CheckLayout(ui, window, 96, at96, "");
    for (const int dpi : {144, 120}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0, SMTO_NORMAL, 5000, &result);
        ui.Sync();
        CheckLayout(ui, window, dpi, at96, "");
    }
    ui.Close();
}

// The progress dialog, in English, moved to a monitor of another resolution
// while it is open: its client area and parts at the new resolution's scale,
// its words the English ones.
TEST(DpiLayout, TheProgressDialogLaysItselfOutAgain) {
    SetLogPixels(96);
    UiDriver ui("DpiProgress");
    SpeakAtStart(ui, English);
    // Large enough that the run is still going after the checks.
    ui.WriteFile("a.txt", std::string(400 << 20, 't'));
    ui.Start({ui.Path("a.txt")});
    ui.MainWindow();
    ui.TypePassword("secret");
    ui.Click(IdRunButton);
    HWND dialog = ui.WaitWindow(ProgressDialogClass);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ui.ChildText(dialog, IdProgressCancel), "Cancel");
    const std::string status = ui.ChildText(dialog, IdProgressStatus);
    EXPECT_TRUE(status.rfind("Deriving the key from the password...", 0) == 0 || status.rfind("Encrypting...", 0) == 0)
        << status;
    const struct {
        int id;
        RECT at96;
    } parts[] = {
        {IdProgressFile, {12, 12, 288, 28}},
        {IdProgressStatus, {12, 34, 288, 50}},
        {IdProgressBar, {12, 56, 288, 72}},
        {IdProgressCancel, {214, 80, 288, 104}},
    };
    for (const int dpi : {144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        DWORD_PTR result = 0;
        SendMessageTimeoutW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0, SMTO_NORMAL, 5000, &result);
        const auto scaled = [dpi](LONG pixels) { return MulDiv(pixels, dpi, 96); };
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_NEAR(client.right, scaled(300), 1);
        EXPECT_NEAR(client.bottom, scaled(112), 1);
        for (const auto& part : parts) {
            SCOPED_TRACE(part.id);
            const RECT place = InParent(GetDlgItem(dialog, part.id));
            EXPECT_NEAR(place.left, scaled(part.at96.left), 1);
            EXPECT_NEAR(place.top, scaled(part.at96.top), 1);
            EXPECT_NEAR(place.right, scaled(part.at96.right), 1);
            EXPECT_NEAR(place.bottom, scaled(part.at96.bottom), 1);
        }
        // The button's word fits at that resolution in the English face.
        UseFaces(FaceSet::SystemUi);
        const ScopedGetDC dc(nullptr);
        const ScopedSelect font(dc, UiFontAt(TFontLook{"ＭＳ Ｐゴシック", 12}, dpi));
        SIZE text = {};
        GetTextExtentPoint32W(dc, L"Cancel", 6, &text);
        EXPECT_LE(text.cx, scaled(74) - scaled(4));
        UseFaces(FaceSet::Japanese);
    }
    ui.PressButton(dialog, IdProgressCancel);
    MessageBoxSeen box = ui.WaitBox(30000);
    ASSERT_TRUE(box.Handle);
    EXPECT_EQ(box.Caption, "KagiRoku");
    EXPECT_EQ(box.Text, ui.Path("a.&xt") + "\r\rCancelled.\rNo file was written.");
    ui.Answer(box, IDOK);
    ui.Close();
}

}  // namespace
}  // namespace kagiroku
