// The toolkit's form: window creation, alignment, close handling and keyboard navigation.
#include "ui/win32/Form.h"

#include <shellapi.h>

#include "ui/win32/ExtCtrls.h"

namespace kagiroku {
namespace {

// The search is depth-first in the order of Controls(), with a control listed before its children.
// Hidden or disabled controls are skipped together with everything inside them. Containers without
// TabStop are still searched.
void CollectTabStops(TControl* control, std::vector<TControl*>& list) {
    for (TControl* child : control->Controls()) {
        if (!child->Showing() || !child->Enabled()) continue;
        if (child->TabStop) list.push_back(child);
        if (!child->Controls().empty()) CollectTabStops(child, list);
    }
}

// The first showing control that takes the key wins, depth-first. Hidden subtrees are skipped, but
// disabled controls still get the key.
bool DialogCharIn(TControl* control, char key) {
    for (TControl* child : control->Controls()) {
        if (!child->Showing()) continue;
        if (child->DialogChar(key) || DialogCharIn(child, key)) return true;
    }
    return false;
}

// The high bit of GetKeyState is set while the key is down, as of the message being processed.
bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Functions of newer Windows (10, 1607 and later), looked up where they exist.
template <typename Function>
Function User32Function(const char* name) {
    // GetProcAddress gives null when the function is absent, so callers must check before calling.
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

int SystemDpi() {
    // The lookup runs once. Without the function, the screen's LOGPIXELSY is used, and 96 is used
    // if that is not positive.
    static const auto forSystem = User32Function<UINT(WINAPI*)()>("GetDpiForSystem");
    if (forSystem) return static_cast<int>(forSystem());
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window) {
    static const auto forWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    // A null window, a missing function or a result of 0 all fall back to SystemDpi.
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi ? static_cast<int>(dpi) : SystemDpi();
}

TForm::TForm(const char* className, const std::string& caption, int left, int top, int clientWidth, int clientHeight)
    : TControl(nullptr) {
    RegisterToolkitClass(className, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE));
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT r = {0, 0, clientWidth, clientHeight};
    // The client size is turned into the outer window size for this style with no menu. For
    // example, a 400×300 client gets a larger window that includes the frame and caption.
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    CreateWnd(className, style, exStyle, {left, top, r.right - r.left, r.bottom - r.top}, 0, caption);
    SetShowHint(true);
}

void TForm::ChangeDpi(int dpi, const RECT* suggested) {
    // A non-positive resolution, or the one already in use, changes nothing.
    if (dpi <= 0 || dpi == dpi_) return;
    const int old = dpi_;
    // The client size is read while dpi_ still holds the old value, so it can be scaled below.
    RECT client = ClientRect();
    dpi_ = dpi;
    TControl::ScaleToDpi();
    FormDpiChanged(old, dpi);
    RECT outer = {};
    if (suggested) {
        outer = *suggested;
    } else {
        GetWindowRect(Handle(), &outer);
        // Without a suggested rectangle, the top-left corner stays put and the client is scaled by
        // dpi/old. For example, 400 wide at 96 becomes 600 at 144; then the frame is added.
        RECT frame = {0, 0, MulDiv(client.right, dpi, old), MulDiv(client.bottom, dpi, old)};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)));
        outer.right = outer.left + frame.right - frame.left;
        outer.bottom = outer.top + frame.bottom - frame.top;
    }
    SetWindowPos(Handle(), nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The layout runs after the window has its new size, so alClient children fill the scaled
    // client area.
    AlignControls();
    FormResize();
    // Every control drawn anew: a tab strip whose tabs got narrower would
    // otherwise keep pieces of the wider ones.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::Relayout() {
    // The controls are scaled again at the current resolution and the layout is redone, without
    // resizing the window.
    TControl::ScaleToDpi();
    AlignControls();
    FormResize();
    // Every control drawn anew: a tab strip whose tabs got narrower would
    // otherwise keep pieces of the wider ones.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::Show() {
    // FormShow runs only on the first Show.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    // Focus is set after the window is shown, since a hidden window cannot take it.
    RestoreFocus();
}

void TForm::SetActiveControl(TControl* control) {
    activeControl_ = control;
    // The control is remembered even while the form is hidden; RestoreFocus gives it the focus
    // later.
    if (control && IsWindowVisible(Handle()) && control->CanFocus()) control->SetFocus();
}

// The form keeps its focused control across deactivation (a message box, a
// dialog, another program) and gives it the focus back on return.
void TForm::RestoreFocus() {
    if (activeControl_ && activeControl_->CanFocus()) {
        activeControl_->SetFocus();
        return;
    }
    std::vector<TControl*> list = TabList();
    // If the remembered control cannot take the focus, the first tab stop gets it; with no tab
    // stops, nothing does.
    if (!list.empty()) list.front()->SetFocus();
}

// The close is posted rather than sent, so FormCloseQuery runs later from the message loop, not
// inside the caller.
void TForm::Close() { PostMessageW(Handle(), WM_CLOSE, 0, 0); }

void TForm::SetBusyCursor(bool busy) {
    busyCursor_ = busy;
    POINT mouse;
    RECT bounds;
    GetCursorPos(&mouse);
    GetWindowRect(Handle(), &bounds);
    // With the mouse outside the window, only the flag changes, and WM_SETCURSOR applies it when
    // the mouse enters.
    if (!PtInRect(&bounds, mouse)) return;
    if (busy) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
    } else {
        // A move on the spot, so that the window under the mouse sets its cursor again.
        SetCursorPos(mouse.x, mouse.y);
    }
}

void TForm::AlignControls() {
    RECT client = ClientRect();
    // Only direct children with alClient are placed: they fill the whole client area. All others
    // keep their bounds.
    for (TControl* child : Controls())
        if (child->Align == TAlign::alClient) child->SetBounds(0, 0, client.right, client.bottom);
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        AlignControls();
        FormResize();
        return 0;
    case WM_GETMINMAXINFO:
        // The hook returns true when it has filled in the limits. Otherwise the default handling
        // runs.
        if (WMGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam))) return 0;
        break;
    case WM_DROPFILES: WMDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_DPICHANGED: ChangeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_CLOSE: {
        // FormCloseQuery can set canClose to false to keep the form open.
        bool canClose = true;
        FormCloseQuery(canClose);
        if (canClose) DestroyWindow(Handle());
        return 0;
    }
    // Destroying the form ends the program's message loop.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            TControl* focused = TControl::FromInnerHandle(GetFocus());
            // On deactivation, the focused control is remembered if it belongs to this form and is
            // not the form itself.
            if (focused && focused != this && focused->Form() == this) activeControl_ = focused;
            return 0;
        }
        // A nonzero high word means the form is minimized, so the focus is not restored then.
        if (!HIWORD(wParam)) RestoreFocus();
        return 0;
    case WM_SETFOCUS: RestoreFocus(); return 0;
    case WM_SETCURSOR:
        // Controls ask their parents first, so this covers all of them.
        if (busyCursor_) {
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            // TRUE stops further cursor handling, so the wait cursor stays.
            return TRUE;
        }
        break;
    }
    return TControl::WndProc(msg, wParam, lParam);
}

std::vector<TControl*> TForm::TabList() {
    std::vector<TControl*> list;
    CollectTabStops(this, list);
    return list;
}

void TForm::SelectNext(TControl* current, bool forward) {
    std::vector<TControl*> list = TabList();
    if (list.empty()) return;
    int count = static_cast<int>(list.size());
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (list[static_cast<std::size_t>(i)] == current) index = i;
    // Moving back adds count-1 and wraps. For example, with count 4, back from 0 gives 3.
    int next = index < 0 ? (forward ? 0 : count - 1) : (index + (forward ? 1 : count - 1)) % count;
    list[static_cast<std::size_t>(next)]->SetFocus();
}

void TForm::DefocusControl(TControl* control) {
    for (TControl* candidate : TabList()) {
        bool inside = false;
        // The parent chain is walked to see whether candidate is control itself or lies inside it.
        for (TControl* c = candidate; c; c = c->Parent())
            if (c == control) inside = true;
        if (!inside) {
            candidate->SetFocus();
            return;
        }
    }
    ::SetFocus(Handle());
}

bool TForm::DialogChar(char key) { return DialogCharIn(this, key); }

bool TForm::PreTranslate(const MSG& msg) {
    // Only messages for this form or its descendants are handled here.
    if (!IsChild(Handle(), msg.hwnd) && msg.hwnd != Handle()) return false;
    TControl* focused = TControl::FromInnerHandle(GetFocus());
    // Tab with Alt held is left to the system.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !KeyDown(VK_MENU)) {
        // A dropped-down list keeps its keys.
        if (dynamic_cast<TComboBox*>(focused) && SendMessageW(focused->Handle(), CB_GETDROPPEDSTATE, 0, 0))
            return false;
        // Ctrl+Tab changes page if the form has tabbed pages, and Shift reverses the direction.
        // The key is consumed either way.
        if (KeyDown(VK_CONTROL)) {
            if (TPageControl* pages = TabbedPages()) pages->SelectNextPage(!KeyDown(VK_SHIFT));
        } else {
            SelectNext(focused, !KeyDown(VK_SHIFT));
        }
        return true;
    }
    bool alt = msg.message == WM_SYSCHAR;
    // A plain key press counts as an accelerator only when the focused control does not take typed
    // characters itself.
    bool plain = msg.message == WM_CHAR && focused && !focused->WantsChars();
    // Accelerators are ASCII letters and digits; other characters are no key.
    if ((alt || plain) && msg.wParam < 0x80) {
        char key = static_cast<char>(msg.wParam);
        // Lower-case letters are matched as upper case, so 'a' finds the 'A' accelerator.
        if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
        return DialogChar(key);
    }
    return false;
}

}  // namespace kagiroku
