// A file written under a temporary name of its own beside its final name, and
// given the final name only when it is complete.
#pragma once

#include <functional>
#include <string>

#include "engine/files/BinaryFile.h"

namespace kagiroku {

class PendingFile {
public:
    // Creates the temporary file, new and exclusive, in finalPath's folder:
    // "<name without extension>~<16 random hexadecimal digits>.~@@", the
    // digits from the system's random source, so that no one can take the
    // name beforehand. A name that is taken is passed over for a fresh one;
    // when every try is taken, IoError(IoNamesTaken) names the folder.
    explicit PendingFile(const std::string& finalPath);
    // Removes the temporary file unless it was committed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    BinaryFile& File() { return file_; }
    const std::string& TempPath() const { return tempPath_; }
    const std::string& FinalPath() const { return finalPath_; }

    // Syncs and closes the file and moves it onto the final name. With
    // replace, a file already there is replaced; without it, that file stays
    // and IoError(IoFileExists) is raised (the temporary file is removed).
    // beforeRename, when given, runs after the sync and right before the
    // rename: what it throws (a stop asked for while the sync took its time)
    // removes the temporary file and leaves the final name as it was.
    void Commit(bool replace, const std::function<void()>& beforeRename = {});
    // Closes and removes the temporary file now.
    void Abandon();

private:
    std::string finalPath_;
    std::string tempPath_;
    BinaryFile file_;
    bool done_ = false;
};

}  // namespace kagiroku
