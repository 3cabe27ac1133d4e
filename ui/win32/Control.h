// The toolkit's control: one window with bounds, caption, tag, hint, font and colour.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/Fonts.h"

namespace kagiroku {

class TControl;
class TForm;
using TNotifyEvent = std::function<void(TControl& sender)>;

struct TBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

enum class TAlign { alNone, alClient };

// Texts are UTF-8 and reach the system through its wide calls, so that they
// show on any Windows code page. A control wraps one window. The window procedure stores the object once and
// dispatches to virtual handlers; the notifications that a child sends to its
// parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*) are passed back to
// the child object, so each control handles its own events. A failure that
// leaves a handler is reported by the application and the window goes on.
class TControl {
public:
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    static TControl* FromHandle(HWND handle);
    // The control that owns a window or one of its inner windows (the edit
    // inside a combo box).
    static TControl* FromInnerHandle(HWND handle);

    HWND Handle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    TControl* Parent() const { return parent_; }
    const std::vector<TControl*>& Controls() const { return controls_; }
    TForm* Form();

    int Tag = 0;
    std::string Hint;
    bool TabStop = false;
    TAlign Align = TAlign::alNone;
    COLORREF FontColor = CLR_INVALID;  // CLR_INVALID: the system's text colour

    // Own flag, or the parent's while ParentShowHint is set.
    bool ShowHint() const;
    void SetShowHint(bool show);
    bool ParentShowHint = true;

    // Bounds relative to the parent's client area (screen for a form).
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    void SetWidth(int width);
    // The height that SetWindowPos takes (a combo box's includes its list).
    virtual int LayoutHeight() const { return Height(); }
    RECT ClientRect() const;
    POINT ClientToScreen(POINT p) const;

    std::string Caption() const;
    void SetCaption(const std::string& text);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Showing() const;
    bool Focused() const;
    bool ContainsFocus() const;
    virtual bool CanFocus() const;
    virtual void SetFocus();
    // The font as the layout names it (96 dpi); the control makes it at the
    // form's resolution, now and whenever that changes. Children created
    // later take their parent's.
    void SetFont(const TFontSpec& spec);
    HFONT Font() const { return font_; }
    void Invalidate();

    // The form's resolution in dots per inch (96 without a form), and a
    // length of the 96-dpi layout at it.
    int Dpi() const;
    int Scale(int pixels96) const { return MulDiv(pixels96, Dpi(), 96); }
    // The place and size the layout gave at creation (96 dpi).
    const TBounds& DesignBounds() const { return design_; }
    // Lays the control and its children out again at the form's resolution:
    // the font made anew, the designed bounds scaled (alClient controls are
    // placed by their parent).
    virtual void ScaleToDpi();

    // Keyboard accelerator ("&X" in the caption) typed with Alt; true when
    // this control acted on it.
    virtual bool DialogChar(char key);
    // Whether typed characters belong to the control (edits) rather than to
    // the accelerators.
    virtual bool WantsChars() const { return false; }

protected:
    explicit TControl(TControl* parent);
    // Creates the window of a system or registered class and subclasses it.
    void CreateWnd(const char* className, DWORD style, DWORD exStyle, const TBounds& bounds, int id,
                   const std::string& text = "");
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Notifications that the parent passes back to this control.
    virtual void CommandNotify(WORD /*code*/) {}
    virtual bool NotifyNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    virtual bool DrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
    virtual HBRUSH CtlColor(HDC dc);

    // Fills the background as the parent does (group boxes, panels, sheets).
    static HBRUSH FaceBrush();

private:
    static LRESULT CALLBACK Dispatch(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
    bool Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    HWND handle_ = nullptr;
    WNDPROC oldProc_ = nullptr;
    TControl* parent_;
    std::vector<TControl*> controls_;
    void ApplyFont(HFONT font);
    HFONT font_ = nullptr;
    TFontSpec fontSpec_;
    TBounds design_;
    bool showHint_ = false;
    bool visible_ = true;
};

// The accelerator letter of a caption ("&R.実行" gives 'R'), upper-cased; 0
// when there is none.
char AccelOf(const std::string& caption);

// Registers a window class of our own (container windows, form, hint window)
// once; its procedure is DefWindowProc until the control subclasses it.
void RegisterToolkitClass(const char* className, UINT style, HBRUSH background);

}  // namespace kagiroku
