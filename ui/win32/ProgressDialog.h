// TProgressDialog: the modal progress dialog of a run, with the work on a thread of its own.
#pragma once

#include <windows.h>

#include <string>

#include "ui/ProgressView.h"

namespace kagiroku {

// A small window of its own class (not a system dialog) owned by the main
// window: the file name, a status line, a bar and a cancel button. While the work
// runs, the owner is disabled and shows the busy cursor, and this thread
// goes on taking messages, so the owner repaints. The dialog itself appears
// only when the work takes longer than ShowAfterMs, so that quick runs do
// not flash it. Cancel (the button, Esc, Enter or the close box) is passed
// to the work at its next cancellable report. Laid out at the owner's
// resolution, and again when moved to a monitor of another (WM_DPICHANGED).
class TProgressDialog : public ProgressView {
public:
    static constexpr UINT ShowAfterMs = 300;

    void Run(void* owner, const std::string& fileName, const std::string& status,
             const std::function<void(ProgressReport&)>& work) override;

    // Whether a run is going on, and Cancel for it as if pressed (the owner
    // is asked to close meanwhile, from outside: the task bar, the system).
    bool Running() const { return current_ != nullptr; }
    void CancelRunning();

    // The words it shows, in the window's language: the button's caption and
    // the status line once cancel was pressed.
    std::string CancelCaption, CancellingText;

    // What the work and the dialog share during one run (opaque here).
    struct State;

private:
    State* current_ = nullptr;
};

// The window class and the identifiers of its parts, shared with the UI test driver.
constexpr const char* ProgressDialogClass = "TProgressDialog";
enum ProgressDialogId : int {
    IdProgressFile = 200,
    IdProgressStatus = 201,
    IdProgressBar = 202,
    IdProgressCancel = IDCANCEL,
};

}  // namespace kagiroku
