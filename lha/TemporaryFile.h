// A new file in the folder of its final name, which takes that name only when it is whole.
#pragma once
#include <string>

#include "lha/LhaPlatform.h"

namespace kagiroku {

// Linux: made without a name (O_TMPFILE) in the folder, held open from the start, and named at
// MoveTo: a crash or a kill leaves nothing of it. Elsewhere, and on file systems without unnamed
// files: made exclusively under a fresh random name "~lh<16 hex digits>.tmp" there, removed
// again unless it is renamed into place; on Windows its deletion is set by handle from the start
// and cleared only to rename it, so that a crash or a kill removes it too.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file to become `target` (no existing name, link or FIFO is ever reused or
    // followed). Returns 0, kLhaDiskFull, kLhaCannotWrite, or kLhaNamesTaken when every fresh
    // name tried was taken.
    int Create(const std::string& target);
    // The same for `name` in a folder the caller holds open (and keeps open until this goes).
    int Create(const NativeFolder& folder, const std::string& name);
    NativeFile& File() { return file_; }
    // Whether the file has no name while it is written.
    bool Unnamed() const { return unnamed_; }
    // Closes the file and gives it the target's name; `replace` allows an existing
    // target to be replaced (the name itself, never what a link there leads to). Returns 0,
    // kLhaMoreFresh (a target that exists is kept), kLhaDiskFull, kLhaCannotWrite or
    // kLhaNamesTaken; on failure the file is removed when this object goes.
    int MoveTo(bool replace);

private:
    NativeFolder own_;  // the target's folder, when the caller gave a path
    const NativeFolder* folder_ = &own_;
    NativeFile file_;
    std::string target_;  // the final name in the folder
    std::string name_;    // the name while it is written; "" while it has none
    bool unnamed_ = false;
};

namespace testing {
// Makes every TemporaryFile take the named form, as on a file system without unnamed files,
// until called with false.
void RefuseUnnamedTemporaryFiles(bool refuse);
}  // namespace testing

}  // namespace kagiroku
