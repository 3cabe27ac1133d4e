// The toolkit's hint window: creation, sizing, placement on screen and painting.
#include "ui/win32/HintWindow.h"

namespace kagiroku {

THintWindow::THintWindow() : Color(GetSysColor(COLOR_INFOBK)) {
    Canvas.Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    Canvas.FontColor = GetSysColor(COLOR_INFOTEXT);
    CreateHandle("THintWindow");
}

THintWindow::~THintWindow() {
    if (handle_) DestroyWindow(handle_);
}

void THintWindow::CreateHandle(const char* className) {
    if (handle_) DestroyWindow(handle_);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExA(GetModuleHandleA(nullptr), className, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof wc;
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = &THintWindow::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        RegisterClassExA(&wc);
    }
    handle_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, "",
                              WS_POPUP | WS_BORDER, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    SetWindowLongPtrA(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK THintWindow::Proc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<THintWindow*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT:
        if (self) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(handle, &ps);
            RECT r;
            GetClientRect(handle, &r);
            HBRUSH background = CreateSolidBrush(self->Color);
            FillRect(dc, &r, background);
            DeleteObject(background);
            self->Canvas.Handle = dc;
            HGDIOBJ old = SelectObject(dc, self->Canvas.Font);
            SetTextColor(dc, self->Canvas.FontColor);
            SetBkMode(dc, TRANSPARENT);
            self->Paint();
            SelectObject(dc, old);
            self->Canvas.Handle = nullptr;
            EndPaint(handle, &ps);
            return 0;
        }
        break;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    }
    return DefWindowProcA(handle, msg, wParam, lParam);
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
    DrawTextA(Canvas.Handle, caption_.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& text) {
    RECT r = {0, 0, maxWidth, 0};
    HDC dc = GetDC(handle_);
    HGDIOBJ old = SelectObject(dc, Canvas.Font);
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(handle_, dc);
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(RECT rect, const std::string& text) {
    caption_ = text;
    SetWindowTextA(handle_, text.c_str());
    int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (rect.right > screenWidth) OffsetRect(&rect, screenWidth - rect.right, 0);
    if (rect.bottom > screenHeight) OffsetRect(&rect, 0, screenHeight - rect.bottom);
    if (rect.left < 0) OffsetRect(&rect, -rect.left, 0);
    if (rect.top < 0) OffsetRect(&rect, 0, -rect.top);
    SetWindowPos(handle_, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(handle_, nullptr, TRUE);
}

void THintWindow::ReleaseHandle() { ShowWindow(handle_, SW_HIDE); }

bool THintWindow::Showing() const { return IsWindowVisible(handle_) != FALSE; }

}  // namespace kagiroku
