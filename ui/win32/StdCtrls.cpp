// The toolkit's standard controls on the Win32 BUTTON, STATIC, EDIT and COMBOBOX classes.
#include "ui/win32/StdCtrls.h"

#include <functional>

#include "engine/text/WideText.h"
#include "ui/win32/ScopedGdi.h"

namespace kagiroku {
namespace {

// Where the system puts a group box's caption, in pixels at any resolution.
const int GroupCaptionLeft = 8;

// Drops whole characters from the end until the text's measure is at most max.
std::string CutToLength(std::string text, std::size_t max, const TEdit::TLengthOf& lengthOf) {
    while (!text.empty() && lengthOf(text) > max) {
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
    }
    return text;
}

// Under some systems a greyed button, check box or group box has its caption
// cut short of its last letters whatever its width; such a control is drawn
// by the system into a bitmap and its caption drawn anew over it in grey.
// The caption goes in the place the system gives an enabled one, its
// accelerator underlined as the window shows them.
void DrawGreyCaption(HWND handle, HDC dc, HFONT font, const std::string& caption, RECT where, UINT format) {
    const std::wstring wide = Wide(caption);
    const ScopedSelect selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    if (SendMessageW(handle, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, wide.c_str(), -1, &where, format);
}

// The size of a caption in a font.
SIZE CaptionSize(HDC dc, HFONT font, const std::string& caption) {
    const std::wstring wide = Wide(caption);
    const ScopedSelect selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, wide.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    return {r.right, r.bottom};
}

using TPaintInto = std::function<void(HDC dc)>;

// Handles the painting of a greyed control: `system` draws it as the system
// does, `caption` its caption over that. Double-buffered, so the cut caption
// never shows. True when the message was handled.
bool PaintGreyed(HWND handle, UINT msg, WPARAM wParam, const TPaintInto& system, const TPaintInto& caption) {
    if (IsWindowEnabled(handle)) return false;
    if (msg == WM_PRINTCLIENT) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        system(dc);
        caption(dc);
        return true;
    }
    if (msg != WM_PAINT) return false;
    const ScopedPaint paint(handle);
    RECT client;
    GetClientRect(handle, &client);
    const ScopedMemoryDC memory(paint);
    const ScopedBitmap bitmap(CreateCompatibleBitmap(paint, client.right, client.bottom));
    const ScopedSelect selected(memory, bitmap);
    FillRect(memory, &client, GetSysColorBrush(COLOR_BTNFACE));
    system(memory);
    caption(memory);
    BitBlt(paint, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    return true;
}

// After a message that has the system draw a control at once (greyed, a new
// text, check state or font), a greyed one is drawn again through PaintGreyed.
void RepaintIfGreyed(HWND handle, UINT msg) {
    switch (msg) {
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_UPDATEUISTATE:
    case BM_SETCHECK:
    case BM_SETSTATE:
        if (!IsWindowEnabled(handle)) InvalidateRect(handle, nullptr, FALSE);
        break;
    default: break;
    }
}

}  // namespace

// ---- TLabel

TLabel::TLabel(TControl* parent, int id, int left, int top, const std::string& caption) : TControl(parent) {
    CreateWnd("STATIC", WS_VISIBLE | SS_LEFT, 0, {left, top, 10, 10}, id, caption);
    AutoSize();
}

void TLabel::AutoSize() {
    std::string text = Caption();
    RECT r = {0, 0, 0, 0};
    {
        const ScopedGetDC dc(Handle());
        const ScopedSelect font(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
        const std::wstring wide = Wide(text.empty() ? " " : text);
        DrawTextW(dc, wide.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    }
    SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
}

void TLabel::ScaleToDpi() {
    TControl::ScaleToDpi();
    AutoSize();
}

bool TLabel::DialogChar(char key) {
    if (!FocusControl || key != AccelOf(Caption()) || !FocusControl->CanFocus()) return false;
    FocusControl->SetFocus();
    return true;
}

// ---- TButton

TButton::TButton(TControl* parent, int id, const TBounds& bounds, const std::string& caption)
    : TButton(parent, id, bounds, caption, BS_PUSHBUTTON) {}

TButton::TButton(TControl* parent, int id, const TBounds& bounds, const std::string& caption, DWORD style)
    : TControl(parent) {
    TabStop = true;
    CreateWnd("BUTTON", WS_VISIBLE | style, 0, bounds, id, caption);
}

LRESULT TButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A picture button draws itself, greyed or not.
    if ((GetWindowLongW(Handle(), GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW)
        return TControl::WndProc(msg, wParam, lParam);
    const auto system = [this](HDC dc) { DefaultProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT); };
    const auto caption = [this](HDC dc) {
        // Inside the frame, centred.
        RECT inside = ClientRect();
        InflateRect(&inside, -2, -2);
        FillRect(dc, &inside, FaceBrush());
        DrawGreyCaption(Handle(), dc, Font(), Caption(), ClientRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    };
    if (PaintGreyed(Handle(), msg, wParam, system, caption)) return 0;
    const LRESULT result = TControl::WndProc(msg, wParam, lParam);
    RepaintIfGreyed(Handle(), msg);
    return result;
}

void TButton::Click() {
    if (OnClick) OnClick(*this);
}

void TButton::CommandNotify(WORD code) {
    if (code == BN_CLICKED) Click();
}

bool TButton::DialogChar(char key) {
    if (key != AccelOf(Caption()) || !CanFocus()) return false;
    SetFocus();
    Click();
    return true;
}

// ---- TCheckBox

TCheckBox::TCheckBox(TControl* parent, int id, const TBounds& bounds, const std::string& caption) : TControl(parent) {
    TabStop = true;
    CreateWnd("BUTTON", WS_VISIBLE | BS_AUTOCHECKBOX, 0, bounds, id, caption);
}

LRESULT TCheckBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto system = [this](HDC dc) { DefaultProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT); };
    const auto caption = [this](HDC dc) {
        // Right of the square and a gap, centred in the height.
        RECT text = ClientRect();
        text.left = Scale(12) + 1 + Scale(4);
        FillRect(dc, &text, FaceBrush());
        DrawGreyCaption(Handle(), dc, Font(), Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    };
    if (PaintGreyed(Handle(), msg, wParam, system, caption)) return 0;
    const LRESULT result = TControl::WndProc(msg, wParam, lParam);
    RepaintIfGreyed(Handle(), msg);
    return result;
}

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
    if (checked == Checked()) return;
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (OnClick) OnClick(*this);
}

void TCheckBox::CommandNotify(WORD code) {
    if (code == BN_CLICKED && OnClick) OnClick(*this);
}

bool TCheckBox::DialogChar(char key) {
    if (key != AccelOf(Caption()) || !CanFocus()) return false;
    SetFocus();
    SetChecked(!Checked());
    return true;
}

// ---- TEdit

TEdit::TEdit(TControl* parent, int id, const TBounds& bounds) : TEdit(parent, id, bounds, 0) {}

TEdit::TEdit(TControl* parent, int id, const TBounds& bounds, DWORD style) : TControl(parent) {
    TabStop = true;
    CreateWnd("EDIT", WS_VISIBLE | ES_AUTOHSCROLL | style, WS_EX_CLIENTEDGE, bounds, id);
}

void TEdit::SetMaxLength(int bytes, TLengthOf lengthOf) {
    maxLength_ = bytes;
    lengthOf_ = lengthOf ? std::move(lengthOf) : [](const std::string& text) { return text.size(); };
    // The system counts UTF-16 units, never more than there are bytes.
    SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(bytes), 0);
}

void TEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    SendMessageW(Handle(), EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    Invalidate();
}

void TEdit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

LRESULT TEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (OnReturn && wParam == VK_RETURN) {
        // The key runs the handler; its character is swallowed (a one-line
        // edit would beep at it).
        if (msg == WM_KEYDOWN) {
            OnReturn(*this);
            return 0;
        }
        if (msg == WM_CHAR || msg == WM_KEYUP) return 0;
    }
    return TControl::WndProc(msg, wParam, lParam);
}

void TEdit::CommandNotify(WORD code) {
    // The system counts the limit in characters; the text is held to the
    // limit in bytes here, so a password never exceeds what the engine takes.
    if (code == EN_CHANGE && maxLength_ > 0) {
        std::string text = Text();
        if (lengthOf_(text) > static_cast<std::size_t>(maxLength_)) {
            SetText(CutToLength(text, static_cast<std::size_t>(maxLength_), lengthOf_));
            const int end = GetWindowTextLengthW(Handle());
            SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
        }
    }
    if (code == EN_KILLFOCUS && OnExit) OnExit(*this);
}

HBRUSH TEdit::CtlColor(HDC dc) {
    SetTextColor(dc, FontColor != CLR_INVALID ? FontColor : GetSysColor(COLOR_WINDOWTEXT));
    bool enabled = Enabled();
    SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    return GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
}

// ---- TComboBox

TComboBox::TComboBox(TControl* parent, int id, const TBounds& bounds, bool listOnly)
    : TControl(parent), droppedHeight_(bounds.Height + 160), listOnly_(listOnly) {
    TabStop = true;
    // The window's height includes the dropped-down list.
    TBounds withList = bounds;
    withList.Height = droppedHeight_;
    const DWORD kind = listOnly ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL;
    CreateWnd("COMBOBOX", WS_VISIBLE | WS_VSCROLL | kind, 0, withList, id);
}

int TComboBox::Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }

std::string TComboBox::Item(int index) const {
    LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return std::string();
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    return Narrow(text.data(), static_cast<std::size_t>(length));
}

void TComboBox::Insert(int index, const std::string& item) {
    const std::wstring wide = Wide(item);
    SendMessageW(Handle(), CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(wide.c_str()));
}

void TComboBox::Delete(int index) { SendMessageW(Handle(), CB_DELETESTRING, static_cast<WPARAM>(index), 0); }

void TComboBox::Clear() {
    // CB_RESETCONTENT would also empty the text; only the list is cleared.
    std::string text = Text();
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    SetText(text);
}

int TComboBox::IndexOf(const std::string& item) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (SameTextIgnoringCase(Item(i), item)) return i;
    return -1;
}

void TComboBox::Move(int from, int to) {
    if (from == to) return;
    std::string item = Item(from);
    Delete(from);
    Insert(to, item);
}

void TComboBox::SetItemIndex(int index) { SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

int TComboBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }

void TComboBox::CommandNotify(WORD code) {
    if (code == CBN_EDITCHANGE) {
        if (OnChange) OnChange(*this);
    } else if (code == CBN_SELCHANGE) {
        // The edit text follows the picked entry only after this notification.
        int index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
        if (index >= 0 && !listOnly_) SetText(Item(index));
        if (OnChange) OnChange(*this);
    }
}

HBRUSH TComboBox::CtlColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

// ---- TGroupBox

TGroupBox::TGroupBox(TControl* parent, int id, const TBounds& bounds, const std::string& caption) : TControl(parent) {
    CreateWnd("BUTTON", WS_VISIBLE | BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, bounds, id, caption);
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto system = [this](HDC dc) { DefaultProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT); };
    const auto caption = [this](HDC dc) {
        // On the top edge, in the gap the system leaves in the frame for it.
        const SIZE size = CaptionSize(dc, Font(), Caption());
        RECT text = {GroupCaptionLeft, 0, GroupCaptionLeft + size.cx, size.cy};
        FillRect(dc, &text, FaceBrush());
        DrawGreyCaption(Handle(), dc, Font(), Caption(), text, DT_LEFT | DT_TOP | DT_SINGLELINE);
    };
    if (PaintGreyed(Handle(), msg, wParam, system, caption)) return 0;
    if (msg == WM_ERASEBKGND) {
        RECT r = ClientRect();
        FillRect(reinterpret_cast<HDC>(wParam), &r, FaceBrush());
        return 1;
    }
    if (msg == WM_PAINT) {
        // Painting without an erase request still needs the face behind the frame.
        RECT r = ClientRect();
        FillRect(ScopedGetDC(Handle()), &r, FaceBrush());
    }
    const LRESULT result = TControl::WndProc(msg, wParam, lParam);
    RepaintIfGreyed(Handle(), msg);
    return result;
}

}  // namespace kagiroku
