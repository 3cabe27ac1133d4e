// New files by handle: a folder opened once, and files made in it that have
// no name until they are whole.
#pragma once

#include <functional>
#include <string>

#include "engine/files/BinaryFile.h"
#include "engine/files/FilePlatform.h"

namespace kagiroku {

// A folder opened once, at the start of a run: every file made, named or
// deleted in it goes through this handle, so that the folder swapped for
// another (or for a link) afterwards redirects nothing and strands nothing.
// Windows: the folder is held without delete sharing, so it cannot be
// renamed or removed while the run holds it.
class Folder {
public:
    // Opens the folder ("" : the current one); IoError when it cannot be.
    explicit Folder(const std::string& path);
    // Opens the folder name in parent, never through a link at that name.
    Folder(const Folder& parent, const std::string& name);
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder as given, for messages ("" : the current one).
    const std::string& Path() const { return path_; }
    // The path of a name in the folder, for messages.
    std::string PathOf(const std::string& name) const;
    os::Handle Handle() const { return handle_; }
    // Whether anything (a link included) has that name in the folder.
    bool Taken(const std::string& name) const;
    // Deletes a file of the run's own in the folder (a link itself, never its
    // target); false when it could not.
    bool Remove(const std::string& name) const;
    // Makes a folder in this one, owner-only (POSIX 0700); false when the
    // name is taken. Any other failure raises IoError.
    bool MakeFolder(const std::string& name) const;
    // Deletes an empty folder of the run's own in this one; false when it could not.
    bool RemoveFolder(const std::string& name) const;
    // Opens a file in the folder for reading, never through a link at its name.
    os::Handle OpenRead(const std::string& name) const;

private:
    std::string path_;
    os::Handle handle_ = os::NoHandle;
};

// A file made new in a folder and filled, which takes its final name only
// when it is complete.
//  - Linux: made without a name (O_TMPFILE, owner-only) and given one only at
//    Commit: linked to a fresh random name, then renamed onto the final one
//    (a link never replaces; a rename does, when asked). A crash or a kill
//    leaves nothing. Where the file system has no unnamed files (vfat,
//    exFAT), the file is made under a fresh random name instead
//    ("<stem>~<16 hex digits>.~@@", exclusive, no link followed).
//  - Windows: made under a fresh random name with its deletion set by handle
//    at once (never FILE_FLAG_DELETE_ON_CLOSE, whose deletion cannot be
//    cleared), so that a crash removes it; the deletion is cleared when it
//    is complete and it is renamed by handle. A power cut may leave it.
class NewFile {
public:
    // Creates the file in folder, to be named finalName; IoError (naming
    // the final path) when it cannot be made, IoError(IoNamesTaken) when every
    // fresh name tried was taken by someone else.
    NewFile(const Folder& folder, const std::string& finalName);
    // Removes the file unless it was committed.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    BinaryFile& File() { return file_; }
    // The final path, for messages.
    std::string FinalPath() const { return folder_.PathOf(finalName_); }
    // Whether the file has no name while it is written (false: the named
    // form, on Windows and where unnamed files are refused).
    bool Unnamed() const { return tempName_.empty(); }

    // Syncs the file and gives it the final name. With replace, a file
    // already there is replaced (a link at the name is replaced, never
    // followed); without it, that file stays and IoError(IoFileExists) is
    // raised. beforeRename, when given, runs after the sync and right before
    // the name is given: what it throws removes the file and leaves the final
    // name as it was. On any failure the file is removed.
    void Commit(bool replace, const std::function<void()>& beforeRename = {});
    // Closes and removes the file now.
    void Abandon();

private:
    const Folder& folder_;
    std::string finalName_;
    std::string tempName_;  // the name while it is written; "" for an unnamed file
    BinaryFile file_;
    bool done_ = false;
};

// A fresh random temporary name for finalName: "<stem>~<16 hex
// digits>.~@@", its stem shortened so that the whole fits a file name.
std::string FreshTempName(const std::string& finalName);

namespace testing {
// Makes every NewFile take the named form, as on a file system without
// unnamed files, until called with false.
void RefuseUnnamedFiles(bool refuse);
}  // namespace testing

}  // namespace kagiroku
