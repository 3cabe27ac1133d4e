// The toolkit's application object: title, hints, general error handling and the message loop.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "ui/win32/HintWindow.h"

namespace kagiroku {

class TControl;
class TForm;

// The hint about to be shown, as the show-hint event may change it.
struct THintInfo {
    TControl* HintControl = nullptr;
    POINT HintPos = {};    // screen coordinates of the hint's top-left corner
    POINT CursorPos = {};  // the mouse within HintControl
    int HintMaxWidth = 0;
};

using TShowHintEvent = std::function<void(std::string& hintText, bool& canShow, THintInfo& info)>;

class TApplication {
public:
    TApplication();
    ~TApplication();

    std::string Title;
    // The caption of the box of a failure that ends a handler; Title when empty.
    std::string ErrorTitle;
    int HintPause = 500;
    int HintHidePause = 2500;
    int HintShortPause = 50;
    TShowHintEvent OnShowHint;

    // The class from which the hint window is made whenever hints are
    // switched on.
    THintWindowClass HintWindowClass = &MakeHintWindow<THintWindow>;
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    THintWindow* HintWindow() const { return hintWindow_.get(); }

    void Initialize();
    void CreateForm(TForm* form);
    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and runs the message loop until it is closed.
    void Run();
    // The general error box: error icon, OK, the error in the window's words (ErrorText), the title.
    void HandleException(const std::exception_ptr& error);
    void CancelHint();

private:
    static void CALLBACK HintTimerProc(HWND, UINT, UINT_PTR, DWORD);
    void HintMouseMessage(const MSG& msg);
    void StartHintTimer(int pause, bool hiding);
    void StopHintTimer();
    void ActivateHint();
    void CheckMouseLeft();

    bool showHint_ = true;
    std::unique_ptr<THintWindow> hintWindow_;
    TForm* mainForm_ = nullptr;
    TControl* hintControl_ = nullptr;
    UINT_PTR hintTimer_ = 0;
    UINT_PTR leaveTimer_ = 0;
    bool hiding_ = false;
};

// The one application object, as the toolkit provides it.
extern TApplication* Application;

// The control under a screen point: the deepest shown and enabled control of
// the form there (a disabled control counts as its parent).
TControl* ControlAtPos(TControl* root, POINT screen);

}  // namespace kagiroku
