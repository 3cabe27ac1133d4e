// A file written without a name of its own (or under a temporary one) in its
// final name's folder, and given the final name only when it is complete.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/files/BinaryFile.h"
#include "engine/files/NewFile.h"

namespace kagiroku {

class PendingFile {
public:
    // Opens finalPath's folder once and makes the file there as NewFile does:
    // unnamed on Linux (or, where the file system refuses that, new and
    // exclusive under "<name without extension>~<16 random hexadecimal
    // digits>.~@@"); on Windows under such a name, marked for deletion until
    // it is complete. A name that is taken is passed over for a fresh one;
    // when every try is taken, IoError(IoNamesTaken) names the folder.
    explicit PendingFile(const std::string& finalPath);
    // Removes the file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    BinaryFile& File() { return file_->File(); }
    const std::string& FinalPath() const { return finalPath_; }

    // Syncs the file and gives it the final name (see NewFile::Commit). With
    // replace, a file already there is replaced; without it, that file stays
    // and IoError(IoFileExists) is raised (the file is removed). beforeRename,
    // when given, runs after the sync and right before the name is given:
    // what it throws (a stop asked for while the sync took its time) removes
    // the file and leaves the final name as it was.
    void Commit(bool replace, const std::function<void()>& beforeRename = {});
    // Closes and removes the file now.
    void Abandon();

private:
    std::string finalPath_;
    std::unique_ptr<Folder> folder_;
    std::unique_ptr<NewFile> file_;
};

}  // namespace kagiroku
