// TProgressDialog: a modal loop on the window's thread while the work runs on a thread of its own.
#include "ui/win32/ProgressDialog.h"

#include <commctrl.h>
#include <process.h>

#include <exception>
#include <string>

#include "engine/core/Progress.h"
#include "engine/text/WideText.h"
#include "ui/win32/Application.h"
#include "ui/win32/Fonts.h"
#include "ui/win32/Form.h"

namespace kagiroku {
namespace {

const UINT WmWorkDone = WM_APP + 1;
const UINT_PTR RefreshTimer = 1;
const UINT_PTR ShowTimer = 2;
const UINT RefreshMs = 50;
// The bar counts in tenths of a percent; without a total it moves in steps.
const int BarRange = 1000;
const int MovingStep = 40;
const int ClientWidth = 300;
const int ClientHeight = 112;

}  // namespace

// What the work and the dialog share. The work writes the status under the
// lock and reads the cancel flag; the dialog reads the status on its timer.
struct TProgressDialog::State {
    CRITICAL_SECTION lock;
    std::string status;
    int64_t done = 0;
    int64_t total = 0;
    bool changed = true;
    volatile LONG cancelled = 0;
    volatile LONG finished = 0;
    HWND dialog = nullptr;
    int movingPos = 0;
    DWORD uiThread = 0;
    const std::function<void(ProgressReport&)>* work = nullptr;
    std::string cancellingText;
    std::exception_ptr failure;

    State() { InitializeCriticalSection(&lock); }
    ~State() { DeleteCriticalSection(&lock); }
};

namespace {

void LayOutDialog(HWND dialog, int dpi, bool sizeWindow);

using ProgressState = TProgressDialog::State;

class Lock {
public:
    explicit Lock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
    ~Lock() { LeaveCriticalSection(&section_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION& section_;
};

class DialogReport : public ProgressReport {
public:
    explicit DialogReport(ProgressState& state) : state_(state) {}
    void Report(const std::string& status, int64_t done, int64_t total, bool cancellable) override {
        {
            Lock hold(state_.lock);
            state_.status = status;
            state_.done = done;
            state_.total = total;
            state_.changed = true;
        }
        if (cancellable && InterlockedCompareExchange(&state_.cancelled, 0, 0)) throw Cancelled();
    }
    void* Owner() const override { return state_.dialog; }

private:
    ProgressState& state_;
};

unsigned __stdcall WorkThread(void* parameter) {
    auto* state = static_cast<ProgressState*>(parameter);
    DialogReport report(*state);
    try {
        (*state->work)(report);
    } catch (...) {
        state->failure = std::current_exception();
    }
    InterlockedExchange(&state->finished, 1);
    // To the thread, not the dialog: it arrives even if the dialog is gone.
    PostThreadMessageW(state->uiThread, WmWorkDone, 0, 0);
    return 0;
}

// The percentage shown after the status, when there is a total.
std::string StatusLine(const std::string& status, int64_t done, int64_t total) {
    if (total <= 0) return status;
    return status + "  " + std::to_string(done >= total ? 100 : done * 100 / total) + "%";
}

void Refresh(HWND dialog, ProgressState& state) {
    std::string status;
    int64_t done = 0, total = 0;
    bool changed = false;
    {
        Lock hold(state.lock);
        changed = state.changed;
        state.changed = false;
        status = state.status;
        done = state.done;
        total = state.total;
    }
    HWND bar = GetDlgItem(dialog, IdProgressBar);
    if (total <= 0) {
        // No measure (the key derivation, the archiver): a bar that keeps moving.
        state.movingPos = (state.movingPos + MovingStep) % (BarRange + MovingStep);
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(state.movingPos), 0);
    } else if (changed) {
        const int64_t pos = done >= total ? BarRange : done * BarRange / total;
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(pos), 0);
    }
    if (changed && !InterlockedCompareExchange(&state.cancelled, 0, 0))
        SetDlgItemTextW(dialog, IdProgressStatus, Wide(StatusLine(status, done, total)).c_str());
}

void Cancel(HWND dialog, ProgressState& state) {
    if (InterlockedExchange(&state.cancelled, 1)) return;
    EnableWindow(GetDlgItem(dialog, IdProgressCancel), FALSE);
    SetDlgItemTextW(dialog, IdProgressStatus, Wide(state.cancellingText).c_str());
}

LRESULT CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<ProgressState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    switch (msg) {
    case WM_TIMER:
        if (!state) break;
        if (wParam == ShowTimer) {
            KillTimer(dialog, ShowTimer);
            ShowWindow(dialog, SW_SHOW);
            SetFocus(GetDlgItem(dialog, IdProgressCancel));
        } else if (wParam == RefreshTimer) {
            Refresh(dialog, *state);
        }
        return 0;
    case WM_COMMAND:
        if (state && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK)) Cancel(dialog, *state);
        return 0;
    case WM_CLOSE:
        if (state) Cancel(dialog, *state);
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another resolution: the suggested rectangle,
        // and the layout and font at the new resolution.
        const auto* r = reinterpret_cast<const RECT*>(lParam);
        if (r)
            SetWindowPos(dialog, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        LayOutDialog(dialog, HIWORD(wParam), r == nullptr);
        return 0;
    }
    case WM_SETCURSOR:
        // The arrow with the hourglass: busy, yet Cancel can be clicked.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    }
    return DefWindowProcW(dialog, msg, wParam, lParam);
}

void RegisterDialogClass() {
    static bool registered = false;
    if (registered) return;
    static const std::wstring className = Wide(ProgressDialogClass);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DialogProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_APPSTARTING);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = className.c_str();
    RegisterClassExW(&wc);
    registered = true;
}

HWND MakeChild(HWND parent, const char* className, const std::string& text, DWORD style, int id) {
    return CreateWindowExW(0, Wide(className).c_str(), Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
}

// The outer size of the dialog whose client area is the layout at dpi.
SIZE OuterSize(HWND dialog, int dpi) {
    RECT frame = {0, 0, MulDiv(ClientWidth, dpi, 96), MulDiv(ClientHeight, dpi, 96)};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The 96-dpi layout of the parts scaled to dpi, in the font of that
// resolution; with sizeWindow the window's own size too (keeping its place).
void LayOutDialog(HWND dialog, int dpi, bool sizeWindow) {
    const auto S = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    if (sizeWindow) {
        const SIZE outer = OuterSize(dialog, dpi);
        SetWindowPos(dialog, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HFONT font = UiFontAt(TFontLook{"ＭＳ Ｐゴシック", 12}, dpi);
    const struct {
        int id;
        int left, top, width, height;
    } parts[] = {
        {IdProgressFile, 12, 12, 276, 16},
        {IdProgressStatus, 12, 34, 276, 16},
        {IdProgressBar, 12, 56, 276, 16},
        {IdProgressCancel, 214, 80, 74, 24},
    };
    for (const auto& p : parts) {
        HWND part = GetDlgItem(dialog, p.id);
        SetWindowPos(part, nullptr, S(p.left), S(p.top), S(p.width), S(p.height), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(part, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

// The dialog, hidden, centred over the owner; its 96-dpi layout scaled to the
// owner's resolution.
HWND CreateDialogWindow(HWND owner, const std::string& fileName, const std::string& status,
                        const std::string& cancelCaption) {
    RegisterDialogClass();
    const int dpi = WindowDpi(owner);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    const std::string title = Application ? Application->Title : std::string("KagiRoku");
    HWND dialog = CreateWindowExW(exStyle, Wide(ProgressDialogClass).c_str(), Wide(title).c_str(), style, 0, 0, 0, 0,
                                  owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!dialog) return nullptr;
    const SIZE outer = OuterSize(dialog, dpi);
    RECT over = {};
    if (owner)
        GetWindowRect(owner, &over);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int left = over.left + (over.right - over.left - outer.cx) / 2;
    const int top = over.top + (over.bottom - over.top - outer.cy) / 2;
    SetWindowPos(dialog, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    MakeChild(dialog, "STATIC", fileName, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, IdProgressFile);
    MakeChild(dialog, "STATIC", status, SS_LEFT | SS_NOPREFIX, IdProgressStatus);
    HWND bar = MakeChild(dialog, "msctls_progress32", "", PBS_SMOOTH, IdProgressBar);
    SendMessageW(bar, PBM_SETRANGE32, 0, BarRange);
    MakeChild(dialog, "BUTTON", cancelCaption, BS_PUSHBUTTON | WS_TABSTOP, IdProgressCancel);
    LayOutDialog(dialog, dpi, false);
    return dialog;
}

}  // namespace

void TProgressDialog::Run(void* ownerHandle, const std::string& fileName, const std::string& status,
                          const std::function<void(ProgressReport&)>& work) {
    HWND owner = static_cast<HWND>(ownerHandle);
    if (Application) Application->CancelHint();
    ProgressState state;
    state.status = status;
    state.work = &work;
    state.uiThread = GetCurrentThreadId();
    state.cancellingText = CancellingText;
    state.dialog = CreateDialogWindow(owner, fileName, status, CancelCaption);
    if (!state.dialog) {
        // No window to show it in: the work runs here, without progress.
        DialogReport report(state);
        work(report);
        return;
    }
    SetWindowLongPtrW(state.dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    struct Current {
        State*& slot;
        ~Current() { slot = nullptr; }
    } current{current_};
    current_ = &state;

    TForm* form = dynamic_cast<TForm*>(TControl::FromHandle(owner));
    if (form) form->SetBusyCursor(true);
    if (owner) EnableWindow(owner, FALSE);
    SetTimer(state.dialog, RefreshTimer, RefreshMs, nullptr);
    SetTimer(state.dialog, ShowTimer, ShowAfterMs, nullptr);

    unsigned threadId = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkThread, &state, 0, &threadId));
    if (!thread) {
        DialogReport report(state);
        try {
            work(report);
        } catch (...) {
            state.failure = std::current_exception();
        }
        state.finished = 1;
    }

    // The window's thread goes on taking messages until the work is done.
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (!InterlockedCompareExchange(&state.finished, 0, 0)) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // The program is asked to end: stop the work, and end once it has.
            quit = true;
            quitCode = msg.wParam;
            Cancel(state.dialog, state);
            continue;
        }
        if (IsDialogMessageW(state.dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }

    KillTimer(state.dialog, RefreshTimer);
    KillTimer(state.dialog, ShowTimer);
    // The owner takes the activation back before the dialog goes.
    if (owner) EnableWindow(owner, TRUE);
    if (form) form->SetBusyCursor(false);
    SetWindowLongPtrW(state.dialog, GWLP_USERDATA, 0);
    DestroyWindow(state.dialog);
    // The thread's notice, if the loop ended without taking it.
    while (PeekMessageW(&msg, nullptr, WmWorkDone, WmWorkDone, PM_REMOVE)) {}
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    if (state.failure) std::rethrow_exception(state.failure);
}

void TProgressDialog::CancelRunning() {
    if (current_ && current_->dialog) Cancel(current_->dialog, *current_);
}

}  // namespace kagiroku
