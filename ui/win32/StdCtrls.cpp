// The toolkit's standard controls on the Win32 BUTTON, STATIC, EDIT and COMBOBOX classes.
#include "ui/win32/StdCtrls.h"

#include "engine/text/WideText.h"
#include "ui/win32/ScopedGdi.h"

namespace kagiroku {
namespace {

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
    return TControl::WndProc(msg, wParam, lParam);
}

}  // namespace kagiroku
