// The generated-password dialog: an empty dialog template whose parts are made and placed at the owner's resolution.
#include "ui/win32/PasswordDialog.h"

#include <cstdint>
#include <vector>

#include "engine/text/WideText.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Form.h"

namespace kagiroku {
namespace {

// The client area and the parts, at 96 dpi.
constexpr int ClientWidth = 320, ClientHeight = 150;
// Each part is one child control in 96-dpi pixels, scaled by LayOut. The table order is the
// creation order, and with it the tab order.
struct Part {
    int id;
    const char* className;
    DWORD style;
    int left, top, width, height;
};
const Part Parts[] = {
    {IdPasswordDialogNote, "STATIC", SS_LEFT | SS_NOPREFIX, 12, 10, 296, 32},
    {IdPasswordDialogField, "EDIT", ES_MULTILINE | ES_READONLY | WS_BORDER | WS_TABSTOP, 12, 46, 296, 52},
    {IdPasswordDialogStrength, "STATIC", SS_LEFT | SS_NOPREFIX, 12, 108, 200, 16},
    {IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 234, 114, 74, 24},
};

// Shown points at the caller's password and texts. They stay valid because the modal dialog
// returns before ShowPasswordDialog does.
struct Shown {
    const std::string* password;
    const PasswordDialogTexts* texts;
};

// A wide copy of a secret, wiped when dropped.
class WipedWide {
public:
    explicit WipedWide(const std::string& text) : text_(Wide(text)) {}
    // The characters are wiped before the wide string releases its buffer. size() counts no
    // terminator.
    ~WipedWide() { SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
    const wchar_t* c_str() const { return text_.c_str(); }

private:
    std::wstring text_;
};

void LayOut(HWND dialog, const Shown& shown) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    // The layout follows the owner's resolution, or the dialog's own when there is no owner.
    const int dpi = WindowDpi(owner ? owner : dialog);
    // MulDiv rounds, so at 144 dpi the client width of 320 becomes 480, and at 120 dpi the height
    // of 150 becomes 188.
    const auto S = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    RECT frame = {0, 0, S(ClientWidth), S(ClientHeight)};
    // The client size becomes the outer size under the dialog's actual styles, so the caption and
    // frame are added on top of it.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT over = {};
    if (owner)
        GetWindowRect(owner, &over);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    // The dialog is centred over the owner's window rectangle, or over the work area when there is
    // no owner.
    SetWindowPos(dialog, nullptr, over.left + (over.right - over.left - width) / 2,
                 over.top + (over.bottom - over.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowTextW(dialog, Wide(shown.texts->Title).c_str());
    HFONT font = UiFontAt(TFontLook{"ＭＳ Ｐゴシック", 12}, dpi);
    // The password in the fixed-pitch face of the password field, so that
    // look-alike characters stay apart.
    HFONT fixed = UiFontAt(TFontLook{"ＭＳ ゴシック", 13}, dpi);
    for (const Part& p : Parts) {
        std::string text;
        if (p.id == IdPasswordDialogNote) text = shown.texts->Note;
        if (p.id == IdPasswordDialogStrength) text = shown.texts->Strength;
        if (p.id == IDOK) text = shown.texts->Ok;
        HWND part =
            CreateWindowExW(0, Wide(p.className).c_str(), Wide(text).c_str(), WS_CHILD | WS_VISIBLE | p.style,
                            S(p.left), S(p.top), S(p.width), S(p.height), dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(p.id)), GetModuleHandleW(nullptr), nullptr);
        // No redraw is requested because the dialog is not yet visible.
        SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(p.id == IdPasswordDialogField ? fixed : font), FALSE);
    }
    HWND field = GetDlgItem(dialog, IdPasswordDialogField);
    // The wide copy exists only until LayOut returns. The field keeps the text it was given.
    const WipedWide password(*shown.password);
    SetWindowTextW(field, password.c_str());
    SetFocus(field);
    // The whole password is selected, so Ctrl+C copies it at once.
    SendMessageW(field, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        LayOut(dialog, *reinterpret_cast<const Shown*>(lParam));
        // Returning FALSE stops the system from moving the focus away from the field.
        return FALSE;  // the focus is set: on the password
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The field is emptied on both OK and IDCANCEL, which also comes from Esc and the
            // close box, before the dialog ends.
            SetDlgItemTextW(dialog, IdPasswordDialogField, L"");
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

void ShowPasswordDialog(HWND owner, const std::string& password, const PasswordDialogTexts& texts) {
    // A template with no items: style, no menu, the system's dialog class, an
    // empty title; the parts are made at WM_INITDIALOG.
    std::vector<uint16_t> block(sizeof(DLGTEMPLATE) / sizeof(uint16_t) + 3, 0);
    // The uint16_t buffer gives the template the WORD alignment it needs, and the three trailing
    // zeros stay zero.
    auto* dlg = reinterpret_cast<DLGTEMPLATE*>(block.data());
    dlg->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dlg->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    const Shown shown{&password, &texts};
    // The call blocks until EndDialog, so shown and the strings it points to outlive the dialog.
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dlg, owner, DialogProc, reinterpret_cast<LPARAM>(&shown));
}

}  // namespace kagiroku
