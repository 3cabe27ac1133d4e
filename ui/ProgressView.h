// ProgressView: long work away from the user-interface thread, under a modal
// progress dialog with a Cancel button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kagiroku {

// What the work sees of the dialog. Called from the work's own thread.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // Shows the status line and the bar: done of total, or a moving bar when
    // total is 0 or less. Once Cancel was pressed, a cancellable report throws
    // Cancelled (engine/core/Progress.h), which stops the engine and removes
    // what it was writing; a report that is not cancellable never throws (the
    // work has reached a point where stopping would lose a finished file).
    virtual void Report(const std::string& status, int64_t done, int64_t total, bool cancellable = true) = 0;
    // The window that owns the dialogs the work itself shows (the LHA
    // library's questions): the progress dialog, so that they come above it.
    virtual void* Owner() const = 0;
};

// The dialog as the workflow sees it.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    // Runs work while a modal dialog over owner shows the file name, the
    // status line, a bar and Cancel. Returns once work has returned and the
    // dialog is gone; whatever work threw (Cancelled, IoError) is thrown here,
    // on the caller's thread. Meanwhile the window repaints, takes no input
    // and shows the busy cursor. Quick work may end before the dialog shows.
    virtual void Run(void* owner, const std::string& fileName, const std::string& status,
                     const std::function<void(ProgressReport&)>& work) = 0;
};

}  // namespace kagiroku
