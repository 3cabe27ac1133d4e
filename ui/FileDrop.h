// DroppedFiles: the files of one drop onto the window (WM_DROPFILES).
#pragma once

#include <string>

namespace kagiroku {

// Windows: DragQueryFileW on the drop handle, and DragFinish.
class DroppedFiles {
public:
    virtual ~DroppedFiles() = default;
    // Number of files in the drop.
    virtual int Count() = 0;
    // Name of the file at index (0-based, in the drop's order), whole: ask
    // DragQueryFileW for its length first, so a long name never arrives cut
    // (a cut name might name another file).
    virtual std::string Name(int index) = 0;
    // Releases the drop. Called exactly once, however the handling ended.
    virtual void Finish() = 0;
};

}  // namespace kagiroku
