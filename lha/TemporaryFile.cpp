// Temporary files beside their final place, so that renaming them there is one step.
#include "lha/TemporaryFile.h"

#include <cstdio>

#include "lha/LhaResult.h"
#include "lha/Names.h"

namespace kagiroku {

TemporaryFile::~TemporaryFile() {
    file_.Close();
    if (!path_.empty()) RemoveFile(path_);
}

int TemporaryFile::Create(const std::string& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[24];
        std::snprintf(name, sizeof name, "~lh%08x.tmp", static_cast<unsigned>(TemporarySalt()));
        const std::string path = JoinPath(folder, name);
        switch (file_.CreateNew(path)) {
        case NativeFile::kCreated: path_ = path; return kLhaOk;
        case NativeFile::kCreateExists: continue;  // someone else's name: try another
        case NativeFile::kCreateDiskFull: return kLhaDiskFull;
        case NativeFile::kCreateFailed: return kLhaCannotWrite;
        }
    }
    return kLhaCannotWrite;
}

int TemporaryFile::MoveTo(const std::string& target, bool replace) {
    if (const int closed = file_.CloseChecked(); closed != kLhaOk) return closed;
    const int moved = replace ? RenameReplacing(path_, target) : RenameKeeping(path_, target);
    if (moved == kLhaOk) path_.clear();
    return moved;
}

}  // namespace kagiroku
