// The pending file: exclusive creation under a free temporary name, commit by rename.
#include "engine/PendingFile.h"

#include "engine/FileNames.h"
#include "engine/IoError.h"
#include "engine/FilePlatform.h"

namespace kagiroku {

namespace {
// Beyond this many taken names something is wrong with the folder.
constexpr int MaxTempTries = 100;
}  // namespace

PendingFile::PendingFile(const std::string& finalPath) : finalPath_(finalPath) {
    for (int n = 0;; ++n) {
        tempPath_ =
            n == 0 ? ChangeFileExt(finalPath, ".~@@") : ChangeFileExt(finalPath, "") + "~" + std::to_string(n) + ".~@@";
        try {
            file_.CreateNew(tempPath_);
            return;
        } catch (const IoError& error) {
            if (error.Code() != IoFileExists || n + 1 >= MaxTempTries)
                throw IoError(error.Code(), finalPath_, IoOperation::Create);
        }
    }
}

PendingFile::~PendingFile() {
    try {
        Abandon();
    } catch (...) {
        // Closing a file that is thrown away reports nothing anyone can act on.
    }
}

void PendingFile::Commit(bool replace, const std::function<void()>& beforeRename) {
    try {
        file_.Sync();
        file_.Close();
        if (beforeRename) beforeRename();
        NamingFile(
            finalPath_, [&] { os::Rename(tempPath_, finalPath_, replace); }, IoOperation::Rename);
    } catch (...) {
        Abandon();
        throw;
    }
    done_ = true;
}

void PendingFile::Abandon() {
    if (done_) return;
    done_ = true;
    try {
        file_.Close();
    } catch (...) {
        os::Remove(tempPath_);
        throw;
    }
    os::Remove(tempPath_);
}

}  // namespace kagiroku
