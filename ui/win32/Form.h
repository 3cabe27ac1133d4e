// The toolkit's form: a top-level window with create, show, resize and close-query events.
#pragma once

#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "ui/win32/Control.h"

namespace kagiroku {

// The system's resolution, and a window's (its monitor's, where the system
// tells them apart), in dots per inch.
int SystemDpi();
int WindowDpi(HWND window);

// A form is created at a place with a client size, in a window class named
// after the form's class. Sizes are those of the 96-dpi layout: the form is
// made at 96 dpi and scaled to its window's resolution by ChangeDpi, and again
// whenever the system moves it to another one (WM_DPICHANGED). Its handlers are virtual; keyboard navigation (Tab,
// Shift+Tab, Ctrl+Tab, Alt+accelerator) follows the controls' creation order.
class TForm : public TControl {
public:
    TForm(const char* className, const std::string& caption, int left, int top, int clientWidth, int clientHeight);

    // Shows the form; the first time, FormShow runs before it becomes visible.
    void Show();
    void Close();

    // Keyboard handling that the message loop asks for first; true when the
    // message was taken.
    bool PreTranslate(const MSG& msg);
    // Gives the focus away from a control that is being hidden.
    void DefocusControl(TControl* control);
    // The control that has or gets the focus while the form is active; set
    // before the form is shown, it is focused when the form appears.
    TControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TControl* control);
    // While set, the form and its controls show the busy cursor (a run that
    // works away from this thread; the form is disabled meanwhile).
    void SetBusyCursor(bool busy);
    // The resolution the form and its controls are laid out at.
    int FormDpi() const { return dpi_; }
    // Lays the form and its controls out at another resolution: fonts made
    // anew, the designed bounds scaled, then the window given the suggested
    // outer rectangle (or, without one, its client size scaled in place).
    void ChangeDpi(int dpi, const RECT* suggested);
    // Lays the form out again at its resolution: fonts asked for anew (after
    // a change of faces), the designed bounds, labels sized to their texts.
    void Relayout();
    // The focusable controls in keyboard order.
    std::vector<TControl*> TabList();
    void SelectNext(TControl* current, bool forward);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    virtual void FormShow() {}
    virtual void FormResize() {}
    virtual void FormCloseQuery(bool& /*canClose*/) {}
    // WM_GETMINMAXINFO; true when handled (the message is then not passed on).
    virtual bool WMGetMinMaxInfo(MINMAXINFO& /*info*/) { return false; }
    virtual void WMDropFiles(HDROP /*drop*/) {}
    // After the controls were scaled to a new resolution, before the window
    // takes its new size.
    virtual void FormDpiChanged(int /*oldDpi*/, int /*newDpi*/) {}
    // The control whose keyboard page switching Ctrl+Tab drives.
    virtual class TPageControl* TabbedPages() { return nullptr; }

private:
    void AlignControls();
    bool DialogChar(char key) override;
    void RestoreFocus();
    int dpi_ = 96;
    bool shown_ = false;
    bool busyCursor_ = false;
    TControl* activeControl_ = nullptr;
};

}  // namespace kagiroku
