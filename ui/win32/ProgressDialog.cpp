// TProgressDialog: a modal loop on the window's thread while the work runs on a thread of its own.
#include "ui/win32/ProgressDialog.h"

#include <commctrl.h>
#include <process.h>

#include <exception>
#include <string>

#include "engine/ByteStream.h"
#include "engine/WideText.h"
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

const char* const CancelCaption = "ｷｬﾝｾﾙ";
const char* const CancellingText = "中止しています...";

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
    std::exception_ptr failure;

    State() { InitializeCriticalSection(&lock); }
    ~State() { DeleteCriticalSection(&lock); }
};

namespace {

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
    SetDlgItemTextW(dialog, IdProgressStatus, Wide(CancellingText).c_str());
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

HWND MakeChild(HWND parent, const char* className, const std::string& text, DWORD style, int id, int left, int top,
               int width, int height, HFONT font) {
    HWND child = CreateWindowExW(0, Wide(className).c_str(), Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, left,
                                 top, width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// The dialog, hidden, centred over the owner; its 96-dpi layout scaled to the
// owner's resolution.
HWND CreateDialogWindow(HWND owner, const std::string& fileName, const std::string& status) {
    RegisterDialogClass();
    const int dpi = WindowDpi(owner);
    const auto S = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame = {0, 0, S(ClientWidth), S(ClientHeight)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT over = {};
    if (owner)
        GetWindowRect(owner, &over);
    else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int left = over.left + (over.right - over.left - width) / 2;
    const int top = over.top + (over.bottom - over.top - height) / 2;
    const std::string title = Application ? Application->Title : std::string("KagiRoku");
    HWND dialog = CreateWindowExW(exStyle, Wide(ProgressDialogClass).c_str(), Wide(title).c_str(), style, left, top,
                                  width, height, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!dialog) return nullptr;
    HFONT font = UiFont("ＭＳ Ｐゴシック", S(12));
    MakeChild(dialog, "STATIC", fileName, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, IdProgressFile, S(12), S(12), S(276),
              S(16), font);
    MakeChild(dialog, "STATIC", status, SS_LEFT | SS_NOPREFIX, IdProgressStatus, S(12), S(34), S(276), S(16), font);
    HWND bar = MakeChild(dialog, "msctls_progress32", "", PBS_SMOOTH, IdProgressBar, S(12), S(56), S(276), S(16), font);
    SendMessageW(bar, PBM_SETRANGE32, 0, BarRange);
    MakeChild(dialog, "BUTTON", CancelCaption, BS_PUSHBUTTON | WS_TABSTOP, IdProgressCancel, S(214), S(80), S(74),
              S(24), font);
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
    state.dialog = CreateDialogWindow(owner, fileName, status);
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
