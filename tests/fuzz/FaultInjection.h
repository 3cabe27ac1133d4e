// Fault injection beneath BinaryFile and the LHA library's files: the test
// executable is linked with -Wl,--wrap for the system calls they make, so every
// call from our code passes through here, while the product keeps no test branch.
#pragma once

#include <functional>
#include <string>

namespace kagiroku {
namespace faults {

// Calls on files under the watched folder are counted while a plan is armed.
// A "write point" is each call that puts data or a name on the disk: an open
// for writing (open, or openat in a watched folder), write, copy_file_range
// into a watched file, fsync, close of a file opened for writing, rename and
// link (also relative to a folder). Counting starts at 1.
struct Plan {
    std::string folder;           // the watched folder, with its trailing "/"
    int failAt = 0;               // the write point that fails (0: none)
    bool partialWrite = false;    // a failing write first stores half of its bytes
    bool noInSystemCopy = false;  // copy_file_range answers EXDEV, as across file systems
    // Called before each read (read or copy_file_range) from a watched file
    // opened for reading, with its path and the 1-based number of that read.
    std::function<void(const std::string& path, int readNumber)> beforeRead;
    // Called before each exclusive create (O_CREAT|O_EXCL) of a watched path,
    // with that path, and before each unnamed one (O_TMPFILE), with its
    // folder: a test may put something there first. Files the hook
    // itself makes are not reported to it again.
    std::function<void(const std::string& path)> beforeCreate;
    // Called before each fsync of a watched file opened for writing, with its
    // path: what happens while a finished file is pushed to the disk.
    std::function<void(const std::string& path)> beforeSync;
};

// From the failing point on, every write point fails with ENOSPC, as on a
// disk that has filled up (a close still releases its descriptor).
void Arm(const Plan& plan);
void Disarm();
// Write points seen since Arm, and whether the fault was injected.
int WritePoints();
bool Fired();

// Arms the plan for the lifetime of the object.
class Armed {
public:
    explicit Armed(const Plan& plan) { Arm(plan); }
    ~Armed() { Disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

}  // namespace faults
}  // namespace kagiroku
