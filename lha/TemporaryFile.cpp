// Temporary files beside their final place, so that renaming them there is one step.
#include "lha/TemporaryFile.h"

#include <cstdio>

#include "lha/LhaResult.h"
#include "lha/Names.h"

namespace kagiroku {
namespace {

constexpr int kTries = 100;

}  // namespace

TemporaryFile::~TemporaryFile() {
    file_.Close();
    if (!path_.empty()) RemoveFile(path_);
}

int TemporaryFile::Create(const std::string& folder) {
    // A name drawn from the system's random source: nobody can take it beforehand, so a name that
    // is taken again and again means someone takes every name as it is made.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        uint64_t salt = 0;
        if (!RandomName(salt)) return kLhaCannotWrite;
        char name[32];
        std::snprintf(name, sizeof name, "~lh%08x%08x.tmp", static_cast<unsigned>(salt >> 32),
                      static_cast<unsigned>(salt & 0xFFFFFFFFu));
        const std::string path = JoinPath(folder, name);
        switch (file_.CreateNew(path)) {
        case NativeFile::kCreated: path_ = path; return kLhaOk;
        case NativeFile::kCreateExists: continue;  // someone else's name: try another
        case NativeFile::kCreateDiskFull: return kLhaDiskFull;
        case NativeFile::kCreateFailed: return kLhaCannotWrite;
        }
    }
    return kLhaNamesTaken;
}

int TemporaryFile::MoveTo(const std::string& target, bool replace) {
    if (const int closed = file_.CloseChecked(); closed != kLhaOk) return closed;
    const int moved = replace ? RenameReplacing(path_, target) : RenameKeeping(path_, target);
    if (moved == kLhaOk) path_.clear();
    return moved;
}

}  // namespace kagiroku
