// The toolkit's hint window: creation, sizing, placement on screen and painting.
#include "ui/win32/HintWindow.h"

#include "engine/text/WideText.h"
#include "ui/win32/ScopedGdi.h"

namespace kagiroku {

// Color starts as the system's tooltip background and the text uses the stock GUI font in the
// tooltip text colour, and the window is made at once under the class name "THintWindow". A
// derived constructor that calls CreateHandle again replaces that window.
THintWindow::THintWindow() : Color(GetSysColor(COLOR_INFOBK)) {
    Canvas.Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    Canvas.FontColor = GetSysColor(COLOR_INFOTEXT);
    CreateHandle("THintWindow");
}

THintWindow::~THintWindow() {
    if (handle_) DestroyWindow(handle_);
}

void THintWindow::CreateHandle(const char* className) {
    // A second call, such as one from a derived constructor with its own class name, destroys the
    // window made before, so each object holds one window.
    if (handle_) DestroyWindow(handle_);
    const std::wstring name = Wide(className);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The class is registered only the first time its name is seen in this module, so later hint
    // windows of the same name reuse that registration.
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = &THintWindow::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = name.c_str();
        RegisterClassExW(&wc);
    }
    // The popup is created hidden and zero-sized until ActivateHint. As a tool window it stays off
    // the taskbar, and no-activate keeps the focus where it was.
    handle_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, name.c_str(), L"",
                              WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Proc finds the object through the user data. Messages sent while CreateWindowExW runs arrive
    // before this, so Proc sees null and passes them to DefWindowProcW.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK THintWindow::Proc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<THintWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT:
        if (self) {
            const ScopedPaint dc(handle);
            RECT r;
            GetClientRect(handle, &r);
            // Each paint fills the whole client area with Color, using a temporary brush, before
            // the text is drawn.
            FillRect(dc, &r, ScopedBrush(CreateSolidBrush(self->Color)));
            const ScopedSelect font(dc, self->Canvas.Font);
            SetTextColor(dc, self->Canvas.FontColor);
            SetBkMode(dc, TRANSPARENT);
            // Canvas.Handle is set only for the length of Paint and then cleared, so Paint can
            // draw on it but no other code gets a device context that has already ended.
            self->Canvas.Handle = dc;
            self->Paint();
            self->Canvas.Handle = nullptr;
            return 0;
        }
        break;
    // Clicks never activate the hint, so the application's window keeps the focus.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // The hint reports itself as transparent to hit testing, so mouse input goes to the window
    // beneath it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    }
    return DefWindowProcW(handle, msg, wParam, lParam);
}

RECT THintWindow::ClientRect() const {
    RECT r = {};
    GetClientRect(handle_, &r);
    return r;
}

void THintWindow::Paint() {
    RECT r = ClientRect();
    r.left += 2;
    r.top += 2;
    DrawTextW(Canvas.Handle, Wide(caption_).c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& text) {
    // The rectangle starts at maxWidth wide and zero high. DT_CALCRECT with DT_WORDBREAK lowers
    // the bottom until it holds every wrapped line.
    RECT r = {0, 0, maxWidth, 0};
    const ScopedGetDC dc(handle_);
    const ScopedSelect font(dc, Canvas.Font);
    DrawTextW(dc, Wide(text).c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The measured size is padded, for example from 100 by 16 to 106 by 18.
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(RECT rect, const std::string& text) {
    caption_ = text;
    SetWindowTextW(handle_, Wide(text).c_str());
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom are pulled in first and left and top last, so a rectangle larger than the
    // screen ends pinned at the top-left. For example, on a screen 1920 wide, left 1850 and right
    // 2000 move by -80 to 1770 and 1920.
    if (rect.right > screenWidth) OffsetRect(&rect, screenWidth - rect.right, 0);
    if (rect.bottom > screenHeight) OffsetRect(&rect, 0, screenHeight - rect.bottom);
    if (rect.left < 0) OffsetRect(&rect, -rect.left, 0);
    if (rect.top < 0) OffsetRect(&rect, 0, -rect.top);
    SetWindowPos(handle_, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The window is repainted even when its size has not changed, so the new caption is drawn.
    InvalidateRect(handle_, nullptr, TRUE);
}

// The window is only hidden, and the same handle is used for the next hint.
void THintWindow::ReleaseHandle() { ShowWindow(handle_, SW_HIDE); }

bool THintWindow::Showing() const { return IsWindowVisible(handle_) != FALSE; }

}  // namespace kagiroku
