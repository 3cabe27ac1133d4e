// The pending file: a new file in its final name's folder, named by rename when complete.
#include "engine/files/PendingFile.h"

#include "engine/core/IoError.h"
#include "engine/files/FileNames.h"

namespace kagiroku {

PendingFile::PendingFile(const std::string& finalPath) : finalPath_(finalPath) {
    const std::string folder = ExtractFilePath(finalPath);
    try {
        folder_.reset(new Folder(folder));
    } catch (const IoError& error) {
        // Told as the file that could not be made.
        throw IoError(error.Code(), finalPath, IoOperation::Create);
    }
    file_.reset(new NewFile(*folder_, ExtractFileName(finalPath)));
}

PendingFile::~PendingFile() {
    // The file goes before the folder it was made in.
    file_.reset();
}

void PendingFile::Commit(bool replace, const std::function<void()>& beforeRename) {
    file_->Commit(replace, beforeRename);
}

void PendingFile::Abandon() { file_->Abandon(); }

}  // namespace kagiroku
