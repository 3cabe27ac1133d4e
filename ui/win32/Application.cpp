// The toolkit's application object: message loop, hint timing and general error handling.
#include "ui/win32/Application.h"

#include <commctrl.h>

#include "engine/text/WideText.h"
#include "ui/Texts.h"
#include "ui/win32/Form.h"

namespace kagiroku {

// Set by the constructor and cleared by the destructor only while it still points to this object;
// the hint timer callback reaches the application through it, because its timers are set with no
// window.
TApplication* Application = nullptr;

namespace {

// Period, in milliseconds, of the leave timer that checks whether the mouse is still over the
// hint's control.
const int LeaveCheckInterval = 100;

bool IsMouseDown(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_NCLBUTTONDOWN || message == WM_LBUTTONDBLCLK;
}

// Walks up the parent chain, so a control without a hint of its own shows the first non-empty hint
// of an enclosing control.
std::string GetHint(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (!c->Hint.empty()) return c->Hint;
    return std::string();
}

}  // namespace

// Finds the deepest showing, enabled control under a screen point by scanning children from the
// last to the first, so the last-listed child wins where children overlap. A disabled child is
// skipped, which lets the point fall to an earlier sibling or to root.
TControl* ControlAtPos(TControl* root, POINT screen) {
    const auto& children = root->Controls();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TControl* child = *it;
        if (!child->Showing()) continue;
        RECT r;
        GetWindowRect(child->Handle(), &r);
        if (!PtInRect(&r, screen) || !child->Enabled()) continue;
        return ControlAtPos(child, screen);
    }
    return root;
}

TApplication::TApplication() { Application = this; }

TApplication::~TApplication() {
    StopHintTimer();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
}

void TApplication::SetShowHint(bool show) {
    // Returns early only when nothing changes; turning hints on while no hint window exists yet
    // still creates one.
    if (show == showHint_ && (!show || hintWindow_)) return;
    showHint_ = show;
    CancelHint();
    if (show)
        hintWindow_ = HintWindowClass();
    else
        hintWindow_.reset();
}

void TApplication::CreateForm(TForm* form) {
    // Only the first form passed becomes the main form; later calls change nothing.
    if (!mainForm_) mainForm_ = form;
}

void TApplication::Run() {
    if (!mainForm_) return;
    mainForm_->Show();
    MSG msg;
    // GetMessageW gives 0 on WM_QUIT and -1 on failure, and the loop ends on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        HintMouseMessage(msg);
        // The IsWindow check covers a main form whose window is already destroyed; a message that
        // PreTranslate consumes is never dispatched.
        if (mainForm_ && IsWindow(mainForm_->Handle()) && mainForm_->PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    mainForm_ = nullptr;
    CancelHint();
}

void TApplication::HandleException(const std::exception_ptr& error) {
    // Takes any hint down so it does not stay over the error box, whose caption falls back to
    // Title when ErrorTitle is empty.
    CancelHint();
    // Every error in the window's words, by its type.
    const std::string text = ErrorText(error);
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, Wide(text).c_str(), Wide(ErrorTitle.empty() ? Title : ErrorTitle).c_str(), MB_OK | MB_ICONERROR);
}

// ---- hints

void TApplication::HintMouseMessage(const MSG& msg) {
    if (IsMouseDown(msg.message) || msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // A click or a key ends the hint; it comes back when the mouse moves
        // on to another control.
        if (hintWindow_ && hintWindow_->Showing()) hintWindow_->ReleaseHandle();
        StopHintTimer();
        return;
    }
    if (msg.message != WM_MOUSEMOVE || !mainForm_) return;
    TControl* owner = TControl::FromInnerHandle(msg.hwnd);
    if (!owner || owner->Form() != mainForm_) return;
    POINT screen;
    GetCursorPos(&screen);
    TControl* control = ControlAtPos(mainForm_, screen);
    if (!showHint_ || !control->ShowHint() || GetHint(control).empty()) {
        CancelHint();
        return;
    }
    // Further moves over the same control leave the pending timer alone instead of restarting it
    // on every move.
    if (control == hintControl_) return;
    bool wasShowing = hintWindow_ && hintWindow_->Showing();
    if (wasShowing) hintWindow_->ReleaseHandle();
    hintControl_ = control;
    // While a hint was already showing, the next one appears after the shorter pause.
    StartHintTimer(wasShowing ? HintShortPause : HintPause, false);
    if (!leaveTimer_) leaveTimer_ = SetTimer(nullptr, 0, LeaveCheckInterval, &TApplication::HintTimerProc);
}

void TApplication::CancelHint() {
    StopHintTimer();
    if (leaveTimer_) KillTimer(nullptr, leaveTimer_);
    leaveTimer_ = 0;
    hintControl_ = nullptr;
    if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::StartHintTimer(int pause, bool hiding) {
    StopHintTimer();
    hiding_ = hiding;
    // A pause of zero or less becomes 1 ms.
    hintTimer_ = SetTimer(nullptr, 0, static_cast<UINT>(pause > 0 ? pause : 1), &TApplication::HintTimerProc);
}

void TApplication::StopHintTimer() {
    if (hintTimer_) KillTimer(nullptr, hintTimer_);
    hintTimer_ = 0;
}

void CALLBACK TApplication::HintTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    TApplication* app = Application;
    if (!app) return;
    // Both timers share this callback and are told apart by id; an id matching neither, such as a
    // timer already stopped, is ignored.
    if (id == app->leaveTimer_) {
        app->CheckMouseLeft();
        return;
    }
    if (id != app->hintTimer_) return;
    app->StopHintTimer();
    if (app->hiding_) {
        if (app->hintWindow_) app->hintWindow_->ReleaseHandle();
    } else {
        app->ActivateHint();
    }
}

void TApplication::CheckMouseLeft() {
    if (!mainForm_ || !hintControl_) return CancelHint();
    POINT screen;
    GetCursorPos(&screen);
    // A modal box disables the form; hints wait until it is gone.
    bool usable = IsWindowEnabled(mainForm_->Handle()) && IsWindowVisible(mainForm_->Handle());
    // Cancels when the form is disabled or hidden, or when the cursor is over another control.
    if (!usable || ControlAtPos(mainForm_, screen) != hintControl_) CancelHint();
}

void TApplication::ActivateHint() {
    if (!hintWindow_ || !hintControl_ || !showHint_) return;
    if (!IsWindowEnabled(mainForm_->Handle())) return;
    THintInfo info;
    info.HintControl = hintControl_;
    POINT cursor;
    GetCursorPos(&cursor);
    info.CursorPos = cursor;
    ScreenToClient(hintControl_->Handle(), &info.CursorPos);
    // Places the hint below the cursor by half the cursor height plus 4 pixels, for example 20
    // pixels for a 32-pixel cursor.
    info.HintPos = {cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
    info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    std::string text = GetHint(hintControl_);
    bool canShow = true;
    // The handler may change the text, veto the hint through canShow, or change the position and
    // maximum width in info.
    if (OnShowHint) OnShowHint(text, canShow, info);
    if (!canShow || text.empty()) return;
    hintWindow_->SetDpi(hintControl_->Dpi());
    RECT rect = hintWindow_->CalcHintRect(info.HintMaxWidth, text);
    OffsetRect(&rect, info.HintPos.x, info.HintPos.y);
    hintWindow_->ActivateHint(rect, text);
    // Once shown, the hint is taken down after HintHidePause by the same timer, running in hiding
    // mode.
    StartHintTimer(HintHidePause, true);
}

}  // namespace kagiroku
