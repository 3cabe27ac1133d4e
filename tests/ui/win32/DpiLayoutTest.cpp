// The main window at 96, 120, 144 and 192 dpi (Wine's LogPixels): the 96-dpi
// layout scaled, nothing overlapping or clipped, every text fitting its control.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/WideText.h"
#include "tests/ui/win32/UiDriver.h"
#include "ui/win32/ControlIds.h"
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
    case IdTitleLabel:
    case IdVersionLabel:
    case IdConfirmLabel:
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

// The size a caption takes in the window's font at this resolution.
SIZE TextSize(int id, const std::string& caption, int dpi) {
    TFontSpec spec{"ＭＳ Ｐゴシック", 12};
    if (id == IdTitleLabel) spec = {"ＭＳ Ｐ明朝", 27, fsBold | fsUnderline};
    if (id == IdVersionLabel) spec = {"Century", 15};
    const ScopedGetDC dc(nullptr);
    const ScopedSelect font(dc, UiFontAt(spec, dpi));
    RECT r = {0, 0, 0, 0};
    const std::wstring wide = Wide(caption);
    DrawTextW(dc, wide.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    return {r.right, r.bottom};
}

struct Seen {
    RECT place;  // in the parent's client area
};

// The window laid out at dpi, on each of its tabs, against the 96-dpi layout
// (recorded when dpi is 96); a picture of the encrypt tab as `picture`.
void CheckLayout(UiDriver& ui, HWND window, int dpi, std::map<int, Seen>& at96, const std::string& picture) {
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

TEST(DpiLayout, TheLayoutScalesAndEveryTextFits) {
    std::map<int, Seen> at96;
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        SetLogPixels(static_cast<DWORD>(dpi));
        UiDriver ui("DpiLayout" + std::to_string(dpi));
        ui.Start();
        HWND window = ui.MainWindow();
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
        CheckLayout(ui, window, dpi, at96,
                    dpi == 96 || dpi == 192 ? ui.Path("encrypt-" + std::to_string(dpi) + ".bmp") : std::string());
        ui.Close();
    }
    SetLogPixels(96);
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

}  // namespace
}  // namespace kagiroku
