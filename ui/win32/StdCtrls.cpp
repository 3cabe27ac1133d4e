// The toolkit's standard controls on the Win32 BUTTON, STATIC, EDIT and COMBOBOX classes.
#include "ui/win32/StdCtrls.h"

#include "engine/FileNames.h"

namespace kagiroku {
namespace {

// Cuts text to at most maxBytes without splitting a double-byte character.
std::string CutToBytes(const std::string& text, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t step = IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return text.substr(0, i);
}

}  // namespace

// ---- TLabel

TLabel::TLabel(TControl* parent, int id, int left, int top, const std::string& caption) : TControl(parent) {
    CreateWnd("STATIC", WS_VISIBLE | SS_LEFT, 0, {left, top, 10, 10}, id, caption);
    AutoSize();
}

void TLabel::AutoSize() {
    std::string text = Caption();
    HDC dc = GetDC(Handle());
    HGDIOBJ old = SelectObject(dc, Font() ? Font() : GetStockObject(DEFAULT_GUI_FONT));
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(Handle(), dc);
    SetBounds(Left(), Top(), r.right - r.left, r.bottom - r.top);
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

TCheckBox::TCheckBox(TControl* parent, int id, const TBounds& bounds, const std::string& caption)
    : TControl(parent) {
    TabStop = true;
    CreateWnd("BUTTON", WS_VISIBLE | BS_AUTOCHECKBOX, 0, bounds, id, caption);
}

bool TCheckBox::Checked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
    if (checked == Checked()) return;
    SendMessageA(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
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

void TEdit::SetMaxLength(int bytes) {
    maxLength_ = bytes;
    SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(bytes), 0);
}

void TEdit::SetPasswordChar(char c) {
    passwordChar_ = c;
    SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    Invalidate();
}

void TEdit::CommandNotify(WORD code) {
    // The system may count the limit in characters; the text is held to the
    // limit in bytes here, so a password never exceeds what the engine takes.
    if (code == EN_CHANGE && maxLength_ > 0) {
        std::string text = Text();
        if (text.size() > static_cast<std::size_t>(maxLength_)) {
            SetText(CutToBytes(text, static_cast<std::size_t>(maxLength_)));
            SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(maxLength_), maxLength_);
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

TComboBox::TComboBox(TControl* parent, int id, const TBounds& bounds)
    : TControl(parent), droppedHeight_(bounds.Height + 160) {
    TabStop = true;
    // The window's height includes the dropped-down list.
    TBounds withList = bounds;
    withList.Height = droppedHeight_;
    CreateWnd("COMBOBOX", WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, withList, id);
}

int TComboBox::Count() const { return static_cast<int>(SendMessageA(Handle(), CB_GETCOUNT, 0, 0)); }

std::string TComboBox::Item(int index) const {
    LRESULT length = SendMessageA(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void TComboBox::Insert(int index, const std::string& item) {
    SendMessageA(Handle(), CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.c_str()));
}

void TComboBox::Delete(int index) { SendMessageA(Handle(), CB_DELETESTRING, static_cast<WPARAM>(index), 0); }

void TComboBox::Clear() {
    // CB_RESETCONTENT would also empty the text; only the list is cleared.
    std::string text = Text();
    SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
    SetText(text);
}

int TComboBox::IndexOf(const std::string& item) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Item(i).c_str(), -1, item.c_str(), -1) ==
            CSTR_EQUAL)
            return i;
    return -1;
}

void TComboBox::Move(int from, int to) {
    if (from == to) return;
    std::string item = Item(from);
    Delete(from);
    Insert(to, item);
}

void TComboBox::SetItemIndex(int index) { SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TComboBox::CommandNotify(WORD code) {
    if (code == CBN_EDITCHANGE) {
        if (OnChange) OnChange(*this);
    } else if (code == CBN_SELCHANGE) {
        // The edit text follows the picked entry only after this notification.
        int index = static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
        if (index >= 0) SetText(Item(index));
        if (OnChange) OnChange(*this);
    }
}

HBRUSH TComboBox::CtlColor(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

// ---- TGroupBox

TGroupBox::TGroupBox(TControl* parent, int id, const TBounds& bounds, const std::string& caption)
    : TControl(parent) {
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
        HDC dc = GetDC(Handle());
        FillRect(dc, &r, FaceBrush());
        ReleaseDC(Handle(), dc);
    }
    return TControl::WndProc(msg, wParam, lParam);
}

}  // namespace kagiroku
