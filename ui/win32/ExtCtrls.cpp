// The toolkit's further controls: panel, picture button, spin edit, tab control and sheets.
#include "ui/win32/ExtCtrls.h"

#include <commctrl.h>

#include <cstdlib>

#include "engine/text/WideText.h"
#include "ui/win32/Form.h"

namespace kagiroku {
namespace {

// Draws width nested frames: top and left in one colour, bottom and right in
// the other; rect shrinks by width.
void Frame3D(HDC dc, RECT& rect, COLORREF topLeft, COLORREF bottomRight, int width) {
    // Each pass draws a one-pixel ring and then shrinks rect by one on every side. Top and left
    // stop one pixel short, so bottom and right own the two far corners. For example, width 2 on a
    // 10×10 rect draws two rings and leaves a 6×6 rect.
    const ScopedBrush tl(CreateSolidBrush(topLeft));
    const ScopedBrush br(CreateSolidBrush(bottomRight));
    for (int i = 0; i < width; ++i) {
        RECT top = {rect.left, rect.top, rect.right - 1, rect.top + 1};
        RECT left = {rect.left, rect.top, rect.left + 1, rect.bottom - 1};
        RECT bottom = {rect.left, rect.bottom - 1, rect.right, rect.bottom};
        RECT right = {rect.right - 1, rect.top, rect.right, rect.bottom};
        FillRect(dc, &top, tl);
        FillRect(dc, &left, tl);
        FillRect(dc, &bottom, br);
        FillRect(dc, &right, br);
        InflateRect(&rect, -1, -1);
    }
}

// For bvLowered the shadow goes top-left and the light bottom-right, so the area looks pressed in;
// bvNone draws nothing and leaves rect as it is.
void Bevel(HDC dc, RECT& rect, TBevelCut cut, int width) {
    if (cut == TBevelCut::bvNone) return;
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    if (cut == TBevelCut::bvRaised)
        Frame3D(dc, rect, light, shadow, width);
    else
        Frame3D(dc, rect, shadow, light, width);
}

const int SpinButtonWidth = 15;

}  // namespace

// ---- TPanel

TPanel::TPanel(TControl* parent, int id, const TBounds& bounds) : TControl(parent) {
    // The class is registered with the face brush as its background, and the panel's own painting
    // fills the same colour.
    RegisterToolkitClass("TPanel", CS_HREDRAW | CS_VREDRAW, GetSysColorBrush(COLOR_BTNFACE));
    CreateWnd("TPanel", WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, bounds, id);
}

LRESULT TPanel::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        // The whole client area is repainted in every WM_PAINT.
        const ScopedPaint dc(Handle());
        Paint(dc);
        return 0;
    }
    return TControl::WndProc(msg, wParam, lParam);
}

// The layers are drawn from the outside in. Each call shrinks rect, so the next one draws inside
// it: outer bevel, then a BorderWidth band in the face colour, then the inner bevel.
void TPanel::Paint(HDC dc) {
    RECT rect = ClientRect();
    FillRect(dc, &rect, FaceBrush());
    Bevel(dc, rect, BevelOuter, BevelWidth);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    Frame3D(dc, rect, face, face, BorderWidth);
    Bevel(dc, rect, BevelInner, BevelWidth);
}

// ---- TBitBtn

TBitBtn::TBitBtn(TControl* parent, int id, const TBounds& bounds, const std::string& caption)
    : TButton(parent, id, bounds, caption, BS_OWNERDRAW) {}

TBitBtn::~TBitBtn() = default;

// resourceName is stored first, so that ScaleToDpi can load the picture again at a new resolution.
void TBitBtn::LoadGlyph(const char* resourceName) {
    glyphName_ = resourceName;
    // The picture drawn for the size this resolution asks for (32 pixels at
    // 96 dpi): the largest one that is not larger, never a stretched one.
    const int wanted = Scale(32);
    HBITMAP picture = nullptr;
    // The sizes are tried from largest to smallest. If wanted is 48, then 64 is skipped and NAME48
    // is tried, then NAME40, then NAME32. If wanted is below 32, every size is skipped and only
    // the plain name is loaded.
    for (const int size : {64, 48, 40, 32}) {
        if (size > wanted) continue;
        const std::wstring name = Wide(glyphName_ + std::to_string(size));
        picture = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (picture) break;
    }
    if (!picture) picture = LoadBitmapW(GetModuleHandleW(nullptr), Wide(glyphName_).c_str());
    glyph_.Reset(picture);
    Invalidate();
}

void TBitBtn::ScaleToDpi() {
    TButton::ScaleToDpi();
    // LoadGlyph is passed a copy, so its pointer does not point into glyphName_ while LoadGlyph
    // assigns that string.
    if (!glyphName_.empty()) LoadGlyph(std::string(glyphName_).c_str());
}

bool TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    bool pushed = (item.itemState & ODS_SELECTED) != 0;
    DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

    const std::wstring caption = Wide(Caption());
    const ScopedSelect font(dc, Font());
    RECT textRect = {0, 0, 0, 0};
    DrawTextW(dc, caption.c_str(), -1, &textRect, DT_CALCRECT | DT_SINGLELINE);
    BITMAP bm = {};
    // With no picture, bm stays all zero. The total width is then the text alone, and no spacing
    // is added.
    if (glyph_) GetObject(glyph_, sizeof bm, &bm);
    int textWidth = textRect.right, textHeight = textRect.bottom;
    int total = bm.bmWidth + (glyph_ ? Scale(Spacing) : 0) + textWidth;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The picture and text are centred as one block. For example, width 100, a 32-pixel picture, a
    // scaled spacing of 4 and text 40 wide give total 76, so x = left + 12. A pushed button moves
    // the block one pixel right and down.
    int x = rect.left + (width - total) / 2 + (pushed ? 1 : 0);
    int shift = pushed ? 1 : 0;

    if (glyph_) {
        const ScopedMemoryDC mem(dc);
        const ScopedSelect bitmap(mem, glyph_);
        const int top = rect.top + (height - bm.bmHeight) / 2 + shift;
        if (bm.bmBitsPixel == 32) {
            // The larger pictures carry their edges' cover (premultiplied alpha).
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, x, top, bm.bmWidth, bm.bmHeight, mem, 0, 0, bm.bmWidth, bm.bmHeight, blend);
        } else {
            // The lower-left pixel of the picture gives the colour that is left out when drawing.
            COLORREF transparent = GetPixel(mem, 0, bm.bmHeight - 1);
            TransparentBlt(dc, x, top, bm.bmWidth, bm.bmHeight, mem, 0, 0, bm.bmWidth, bm.bmHeight, transparent);
        }
        x += bm.bmWidth + Scale(Spacing);
    }
    // The text starts after the picture and spacing (x was advanced above) and is centred
    // vertically on its own measured height.
    RECT text = {x, rect.top + (height - textHeight) / 2 + shift, x + textWidth, 0};
    text.bottom = text.top + textHeight;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(Enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE);

    if (item.itemState & ODS_FOCUS) {
        RECT focus = rect;
        InflateRect(&focus, -Scale(4), -Scale(4));
        DrawFocusRect(dc, &focus);
    }
    return true;
}

// ---- TSpinEdit

TSpinEdit::TSpinEdit(TControl* parent, int id, const TBounds& bounds) : TEdit(parent, id, bounds) {
    // The up-down control is a child of the edit and is placed at the right edge of the edit's
    // client area.
    RECT client = ClientRect();
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, client.right - SpinButtonWidth, 0,
                              SpinButtonWidth, client.bottom, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // The buttons never reach an end of their own range: each press is taken
    // as one step and the position is kept in the middle.
    SendMessageW(upDown_, UDM_SETRANGE32, 0, 2);
    SendMessageW(upDown_, UDM_SETPOS32, 0, 1);
    // The right margin keeps the typed text from running under the buttons.
    SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, SpinButtonWidth + 1));
}

int TSpinEdit::CheckValue(int value) const {
    if (value < MinValue) return MinValue;
    if (value > MaxValue) return MaxValue;
    return value;
}

// The number is accepted only when the whole text is digits with an optional sign. Empty text or
// trailing characters give MinValue. The value is not clamped here.
int TSpinEdit::Value() const {
    std::string text = Text();
    const char* begin = text.c_str();
    char* end = nullptr;
    long value = std::strtol(begin, &end, 10);
    if (text.empty() || end == begin || *end != '\0') return MinValue;
    return static_cast<int>(value);
}

void TSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

LRESULT TSpinEdit::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        auto* change = reinterpret_cast<NMUPDOWN*>(lParam);
        if (change->hdr.hwndFrom == upDown_ && change->hdr.code == UDN_DELTAPOS) {
            // Only the sign of the delta is used, so each press is one step. Returning 1 tells the
            // up-down control not to change its own position.
            SetValue(Value() + (change->iDelta > 0 ? 1 : -1));
            return 1;
        }
    } else if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN)) {
        // The arrow keys step the value and are not passed to the edit.
        SetValue(Value() + (wParam == VK_UP ? 1 : -1));
        return 0;
    } else if (msg == WM_CHAR) {
        const WPARAM c = wParam;
        // Characters below 32 are let through, so that Backspace and other control keys still work
        // in the edit.
        bool allowed = (c >= '0' && c <= '9') || c == '+' || c == '-' || c < 32;
        if (!allowed) {
            MessageBeep(0);
            return 0;
        }
    } else if (msg == WM_ENABLE) {
        // This keeps the buttons enabled or disabled along with the edit.
        EnableWindow(upDown_, static_cast<BOOL>(wParam));
    } else if (msg == WM_SIZE) {
        // The edit handles the size first. Then the buttons are placed at the new right edge at
        // the scaled width, and the margin is set to match.
        LRESULT r = TEdit::WndProc(msg, wParam, lParam);
        RECT client = ClientRect();
        const int buttons = Scale(SpinButtonWidth);
        MoveWindow(upDown_, client.right - buttons, 0, buttons, client.bottom, TRUE);
        SendMessageW(Handle(), EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, buttons + 1));
        return r;
    }
    return TEdit::WndProc(msg, wParam, lParam);
}

void TSpinEdit::CommandNotify(WORD code) {
    // Only an out-of-range number is rewritten when the focus leaves. For example, 150 with
    // MaxValue 100 becomes 100.
    if (code == EN_KILLFOCUS && CheckValue(Value()) != Value()) SetValue(Value());
    TEdit::CommandNotify(code);
    // SetValue changes the text, so this also runs for values set from code and by the buttons.
    if (code == EN_CHANGE && OnChange) OnChange(*this);
}

// ---- TTabSheet and TPageControl

TTabSheet::TTabSheet(TPageControl* owner, int id, const std::string& caption) : TControl(owner) {
    // The sheet is created without WS_VISIBLE. The page control shows only the active sheet.
    RegisterToolkitClass("TTabSheet", 0, GetSysColorBrush(COLOR_BTNFACE));
    // Its page control places it (at whatever resolution).
    Align = TAlign::alClient;
    // The sheet is a child of the page control and starts at the page control's display area.
    CreateWnd("TTabSheet", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, owner->PageBounds(), id, caption);
    owner->AddPage(this, caption);
}

TPageControl::TPageControl(TControl* parent, int id, const TBounds& bounds) : TControl(parent) {
    TabStop = true;
    CreateWnd("SysTabControl32", WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, bounds, id);
}

void TPageControl::SetPageCaption(int index, const std::string& caption) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    std::wstring text = Wide(caption);
    // TCITEMW takes a non-const pointer. text must live until the message returns, which happens
    // because SendMessageW waits for the call to finish.
    item.pszText = &text[0];
    SendMessageW(Handle(), TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    Page(index)->SetCaption(caption);
}

void TPageControl::AddPage(TTabSheet* page, const std::string& caption) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    std::wstring text = Wide(caption);
    item.pszText = &text[0];
    // The tab is appended at the end, so a tab's index matches its sheet's place in pages_.
    SendMessageW(Handle(), TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&item));
    pages_.push_back(page);
    // With no tab selected, TCM_GETCURSEL gives -1, so the first page added becomes the active
    // one.
    if (ActivePageIndex() < 0) SendMessageW(Handle(), TCM_SETCURSEL, 0, 0);
    page->SetBounds(PageBounds().Left, PageBounds().Top, PageBounds().Width, PageBounds().Height);
    ShowActivePage();
}

TBounds TPageControl::PageBounds() const {
    RECT r = ClientRect();
    // FALSE turns the client rectangle into the display area below the tabs. This is the rectangle
    // every sheet is given.
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

int TPageControl::ActivePageIndex() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)); }

TTabSheet* TPageControl::ActivePage() const {
    int index = ActivePageIndex();
    // A selection outside the list gives nullptr, and so does the case where no tab is selected.
    return index >= 0 && index < PageCount() ? Page(index) : nullptr;
}

void TPageControl::SetActivePageIndex(int index) {
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowActivePage();
}

void TPageControl::SelectNextPage(bool forward) {
    if (pages_.empty()) return;
    int count = PageCount();
    // Going backward adds count-1 instead of subtracting, so the modulo never sees a negative
    // number. For example, with count 3, going back from 0 gives 2.
    SetActivePageIndex((ActivePageIndex() + (forward ? 1 : count - 1)) % count);
    if (OnChange) OnChange(*this);
}

void TPageControl::ShowActivePage() {
    TTabSheet* active = ActivePage();
    // The Visible checks avoid showing or hiding a sheet that is already in that state.
    if (active && !active->Visible()) active->SetVisible(true);
    for (TTabSheet* page : pages_)
        if (page != active && page->Visible()) page->SetVisible(false);
}

LRESULT TPageControl::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SIZE) {
        // The tab control resizes first, so PageBounds reflects the new size. All sheets are
        // resized, hidden ones too.
        LRESULT r = TControl::WndProc(msg, wParam, lParam);
        TBounds b = PageBounds();
        for (TTabSheet* page : pages_)
            page->SetBounds(b.Left, b.Top, b.Width, b.Height);
        return r;
    }
    return TControl::WndProc(msg, wParam, lParam);
}

bool TPageControl::NotifyNotify(NMHDR* header, LRESULT& result) {
    // Other notifications are returned as not handled.
    if (header->code != TCN_SELCHANGE) return false;
    ShowActivePage();
    if (OnChange) OnChange(*this);
    result = 0;
    return true;
}

}  // namespace kagiroku
