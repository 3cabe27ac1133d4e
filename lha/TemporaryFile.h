// A new file under a fresh name in a given folder, removed again unless it is renamed into place.
#pragma once
#include <string>

#include "lha/LhaPlatform.h"

namespace kagiroku {

class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file exclusively under a fresh random name (no existing name, link or FIFO is
    // ever reused or followed). Returns 0, kLhaDiskFull, kLhaCannotWrite, or kLhaNamesTaken when
    // every name tried was taken.
    int Create(const std::string& folder);
    NativeFile& File() { return file_; }
    // Closes the file and renames it to `target`; `replace` allows an existing target to be
    // replaced. Returns 0, kLhaMoreFresh (a target that exists is kept), kLhaDiskFull, or
    // kLhaCannotWrite; on failure the file is removed when this object goes.
    int MoveTo(const std::string& target, bool replace);

private:
    NativeFile file_;
    std::string path_;
};

}  // namespace kagiroku
