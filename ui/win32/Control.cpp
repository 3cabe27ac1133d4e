// The toolkit's control: window creation, subclassing and notification dispatch.
#include "ui/win32/Control.h"

#include <algorithm>
#include <exception>

#include "engine/text/WideText.h"
#include "ui/win32/Application.h"
#include "ui/win32/Form.h"

namespace kagiroku {
namespace {

// The window property under which CreateWnd stores the object; FromHandle reads it, and both the
// destructor and WM_NCDESTROY remove it.
const wchar_t* const ControlProp = L"KagiRoku.Control";

// True when ancestor is the window itself or any window reached by walking up through GetParent
// until it returns null.
bool IsAncestor(HWND ancestor, HWND window) {
    for (HWND w = window; w; w = GetParent(w))
        if (w == ancestor) return true;
    return false;
}

}  // namespace

// When GetClassInfoExW already finds the class in this module, nothing is done, so every control
// that creates a window of the class may call this.
void RegisterToolkitClass(const char* className, UINT style, HBRUSH background) {
    const std::wstring name = Wide(className);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    // Windows of the class start on DefWindowProcW; CreateWnd switches each one to Dispatch right
    // after CreateWindowExW returns, so messages sent during creation never reach the object.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
}

// UTF-8 never hides an ASCII byte inside a character, so the scan goes byte by byte.
char AccelOf(const std::string& caption) {
    for (std::size_t i = 0; i < caption.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(caption[i]);
        // A doubled "&&" is an escaped ampersand and is skipped, and a lone '&' at the very end
        // marks nothing: "Save && &Quit" skips the pair at 5–6 and returns 'Q' from index 9. Only
        // ASCII a–z are upper-cased, so "&open" gives 'O'.
        if (c == '&' && i + 1 < caption.size()) {
            if (caption[i + 1] == '&') {
                ++i;
                continue;
            }
            char next = caption[i + 1];
            return (next >= 'a' && next <= 'z') ? static_cast<char>(next - 'a' + 'A') : next;
        }
    }
    return 0;
}

TControl::TControl(TControl* parent) : parent_(parent) {
    // Joining the parent's list here, before any window exists, lets the parent's ScaleToDpi reach
    // this control.
    if (parent_) parent_->controls_.push_back(this);
}

TControl::~TControl() {
    if (parent_) {
        auto& siblings = parent_->controls_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // While the window still exists, its old procedure is restored and the property removed, so
    // later messages no longer reach a deleted object.
    if (handle_) {
        RemovePropW(handle_, ControlProp);
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
    }
}

TControl* TControl::FromHandle(HWND handle) {
    // Null for a null handle, for a window never subclassed by CreateWnd, or for one whose
    // property was already removed.
    return handle ? static_cast<TControl*>(GetPropW(handle, ControlProp)) : nullptr;
}

TControl* TControl::FromInnerHandle(HWND handle) {
    // The first window up the chain that carries the property wins, so a combo box's inner edit
    // resolves to the combo control.
    for (HWND w = handle; w; w = GetParent(w))
        if (TControl* c = FromHandle(w)) return c;
    return nullptr;
}

TForm* TControl::Form() {
    TControl* c = this;
    while (c->parent_)
        c = c->parent_;
    // Null when the root of the parent chain is not a form.
    return dynamic_cast<TForm*>(c);
}

void TControl::CreateWnd(const char* className, DWORD style, DWORD exStyle, const TBounds& designed, int id,
                         const std::string& text) {
    // The parent's window must already exist, since its handle becomes this window's parent.
    HWND parentHandle = parent_ ? parent_->handle_ : nullptr;
    // A child's bounds are the layout's, at the form's resolution; a form
    // passes its own.
    design_ = designed;
    // At 144 dpi the designed {10, 20, 100, 24} becomes {15, 30, 150, 36}, because MulDiv(10, 144,
    // 96) gives 15 and so on.
    const TBounds b =
        parent_ ? TBounds{Scale(designed.Left), Scale(designed.Top), Scale(designed.Width), Scale(designed.Height)}
                : designed;
    if (parent_) style |= WS_CHILD | WS_CLIPSIBLINGS;
    // A child's identifier travels in the menu argument of CreateWindowExW; a top-level window
    // gets no menu.
    HMENU menuOrId = parent_ ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr;
    handle_ = CreateWindowExW(exStyle, Wide(className).c_str(), Wide(text).c_str(), style, b.Left, b.Top, b.Width,
                              b.Height, parentHandle, menuOrId, GetModuleHandleW(nullptr), nullptr);
    // The property is set before subclassing, so Dispatch finds the object from the first message
    // that passes through it.
    SetPropW(handle_, ControlProp, this);
    // oldProc_ keeps the class's own procedure, which DefaultProc calls and the destructor puts
    // back.
    oldProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TControl::Dispatch)));
    // A form counts as visible even without WS_VISIBLE.
    visible_ = (style & WS_VISIBLE) != 0 || !parent_;
    // A child takes its parent's font only when the parent has already applied one.
    if (parent_ && parent_->font_) SetFont(parent_->fontLook_);
}

LRESULT CALLBACK TControl::Dispatch(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
    TControl* control = FromHandle(handle);
    // Messages that arrive once the property is gone fall straight to the default procedure.
    if (!control) return DefWindowProcW(handle, msg, wParam, lParam);
    try {
        return control->WndProc(msg, wParam, lParam);
    } catch (...) {
        // No error leaves a window procedure: the system's caller cannot unwind.
        Application->HandleException(std::current_exception());
        return 0;
    }
}

LRESULT TControl::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(oldProc_, handle_, msg, wParam, lParam);
}

bool TControl::Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND:
        // Menu and accelerator commands carry no control window in lParam, so FromHandle gives
        // null and they stay with this control's own handling.
        if (TControl* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
            child->CommandNotify(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        TControl* child = FromHandle(header->hwndFrom);
        return child && child->NotifyNotify(header, result);
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        TControl* child = FromHandle(item->hwndItem);
        if (child && child->DrawItem(*item)) {
            // TRUE tells the system that the item was drawn.
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        if (TControl* child = FromInnerHandle(reinterpret_cast<HWND>(lParam))) {
            // The request names this very control's window or one inside it, so its own procedure
            // handles it rather than this control colouring itself as a parent.
            if (child == this) return false;
            HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wParam));
            // A null brush leaves the system's colouring in place.
            if (!brush) return false;
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        return false;
    default: return false;
    }
}

LRESULT TControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (Reflect(msg, wParam, lParam, result)) return result;
    if (msg == WM_NCDESTROY) {
        // The old procedure runs first; handle_ is cleared afterwards so that the destructor does
        // not touch a destroyed window and HandleAllocated turns false.
        LRESULT r = DefaultProc(msg, wParam, lParam);
        RemovePropW(handle_, ControlProp);
        handle_ = nullptr;
        return r;
    }
    return DefaultProc(msg, wParam, lParam);
}

HBRUSH TControl::FaceBrush() { return GetSysColorBrush(COLOR_BTNFACE); }

HBRUSH TControl::CtlColor(HDC dc) {
    // The background colour matches the returned brush, so text cells blend with the fill.
    if (FontColor != CLR_INVALID) SetTextColor(dc, FontColor);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return FaceBrush();
}

bool TControl::ShowHint() const {
    // A chain of ParentShowHint flags is followed upward; a root with the flag set returns its own
    // value, false unless SetShowHint ran.
    if (ParentShowHint && parent_) return parent_->ShowHint();
    return showHint_;
}

void TControl::SetShowHint(bool show) {
    showHint_ = show;
    ParentShowHint = false;
}

int TControl::Left() const {
    RECT r = {};
    GetWindowRect(handle_, &r);
    // GetWindowRect yields screen coordinates; mapping both corners into the parent's client area
    // makes them parent-relative, while a form keeps screen coordinates.
    if (parent_) MapWindowPoints(nullptr, parent_->handle_, reinterpret_cast<POINT*>(&r), 2);
    return r.left;
}

int TControl::Top() const {
    RECT r = {};
    GetWindowRect(handle_, &r);
    if (parent_) MapWindowPoints(nullptr, parent_->handle_, reinterpret_cast<POINT*>(&r), 2);
    return r.top;
}

int TControl::Width() const {
    RECT r = {};
    GetWindowRect(handle_, &r);
    return r.right - r.left;
}

int TControl::Height() const {
    RECT r = {};
    GetWindowRect(handle_, &r);
    return r.bottom - r.top;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// LayoutHeight rather than Height, because a combo box's SetWindowPos height includes its list and
// using Height would shrink it.
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, LayoutHeight()); }

RECT TControl::ClientRect() const {
    RECT r = {};
    GetClientRect(handle_, &r);
    return r;
}

POINT TControl::ClientToScreen(POINT p) const {
    ::ClientToScreen(handle_, &p);
    return p;
}

std::string TControl::Caption() const {
    int length = GetWindowTextLengthW(handle_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(handle_, &text[0], length + 1);
    // got can be below length when reading fails or the text shrank, and a negative value counts
    // as 0.
    std::string caption = Narrow(text.data(), static_cast<std::size_t>(got > 0 ? got : 0));
    // An edit's text may be a password: the wide copy goes.
    SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    return caption;
}

void TControl::SetCaption(const std::string& text) { SetWindowTextW(handle_, Wide(text).c_str()); }

void TControl::SetVisible(bool visible) {
    // The form moves focus away first, since otherwise the focus would stay in a hidden window.
    if (!visible && ContainsFocus()) {
        if (TForm* form = Form()) form->DefocusControl(this);
    }
    visible_ = visible;
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }

void TControl::SetEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }

bool TControl::Showing() const { return handle_ && IsWindowVisible(handle_); }

bool TControl::Focused() const {
    HWND focus = GetFocus();
    return focus && FromInnerHandle(focus) == this;
}

bool TControl::ContainsFocus() const {
    HWND focus = GetFocus();
    return focus && handle_ && IsAncestor(handle_, focus);
}

bool TControl::CanFocus() const {
    if (!Showing()) return false;
    for (const TControl* c = this; c; c = c->parent_)
        if (!IsWindowEnabled(c->handle_)) return false;
    return true;
}

void TControl::SetFocus() { ::SetFocus(handle_); }

void TControl::SetFont(const TFontLook& look) {
    // The look is kept so that ScaleToDpi can make the font again at a new resolution.
    fontLook_ = look;
    ApplyFont(UiFontAt(look, Dpi()));
}

void TControl::ApplyFont(HFONT font) {
    font_ = font;
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

int TControl::Dpi() const {
    const TControl* top = this;
    while (top->parent_)
        top = top->parent_;
    const auto* form = dynamic_cast<const TForm*>(top);
    return form ? form->FormDpi() : 96;
}

void TControl::ScaleToDpi() {
    // Every size comes from design_ rather than the current size, so repeated changes of
    // resolution do not accumulate rounding; a form keeps its bounds, and alClient controls are
    // left to their parent.
    if (font_) ApplyFont(UiFontAt(fontLook_, Dpi()));
    if (parent_ && Align != TAlign::alClient)
        SetBounds(Scale(design_.Left), Scale(design_.Top), Scale(design_.Width), Scale(design_.Height));
    for (TControl* child : controls_)
        child->ScaleToDpi();
}

void TControl::Invalidate() { InvalidateRect(handle_, nullptr, TRUE); }

bool TControl::DialogChar(char) { return false; }

}  // namespace kagiroku
