// New files by handle on Windows: made under a fresh name with their deletion
// set by handle at once, cleared when whole, then renamed by handle.
#include <windows.h>

#include "engine/core/FileByHandle.h"
#include "engine/core/IoError.h"
#include "engine/files/NewFile.h"
#include "engine/text/WideText.h"

namespace kagiroku {

namespace {

constexpr int MaxTempTries = 100;

[[noreturn]] void RaiseLastError(IoOperation operation = IoOperation::Unknown) {
    throw IoError(static_cast<int32_t>(GetLastError()), operation);
}

HANDLE H(os::Handle h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

namespace testing {
// Windows has no unnamed files: every file takes the named form already.
void RefuseUnnamedFiles(bool) {}
}  // namespace testing

Folder::Folder(const std::string& path) : path_(path) {
    // Held without delete sharing: the folder cannot be renamed or removed
    // (nor swapped for another) while the run holds it.
    HANDLE h =
        CreateFileW(Wide(path.empty() ? "." : path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw IoError(static_cast<int32_t>(GetLastError()), path.empty() ? "." : path, IoOperation::Open);
    handle_ = reinterpret_cast<os::Handle>(h);
}

Folder::Folder(const Folder& parent, const std::string& name) : path_(parent.PathOf(name)) {
    // A reparse point at the name is opened itself, and refused: never followed.
    HANDLE h = CreateFileW(Wide(path_).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw IoError(static_cast<int32_t>(GetLastError()), path_, IoOperation::Open);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(h);
        throw IoError(IoAccessDenied, path_, IoOperation::Open);
    }
    handle_ = reinterpret_cast<os::Handle>(h);
}

Folder::~Folder() { CloseHandle(H(handle_)); }

bool Folder::MakeFolder(const std::string& name) const {
    if (CreateDirectoryW(Wide(PathOf(name)).c_str(), nullptr)) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
    throw IoError(static_cast<int32_t>(GetLastError()), PathOf(name), IoOperation::Create);
}

bool Folder::RemoveFolder(const std::string& name) const { return RemoveDirectoryW(Wide(PathOf(name)).c_str()) != 0; }

os::Handle Folder::OpenRead(const std::string& name) const {
    HANDLE h =
        CreateFileW(Wide(PathOf(name)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw IoError(static_cast<int32_t>(GetLastError()), PathOf(name), IoOperation::Open);
    return reinterpret_cast<os::Handle>(h);
}

bool Folder::Taken(const std::string& name) const {
    if (GetFileAttributesW(Wide(PathOf(name)).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool Folder::Remove(const std::string& name) const { return DeleteFileW(Wide(PathOf(name)).c_str()) != 0; }

NewFile::NewFile(const Folder& folder, const std::string& finalName) : folder_(folder), finalName_(finalName) {
    NamingFile(
        FinalPath(),
        [&] {
            HANDLE h = INVALID_HANDLE_VALUE;
            for (int n = 0; h == INVALID_HANDLE_VALUE; ++n) {
                if (n == MaxTempTries) throw IoError(IoNamesTaken, folder.Path().empty() ? "." : folder.Path());
                tempName_ = FreshTempName(finalName);
                h = CreateFileW(Wide(folder.PathOf(tempName_)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
                if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) RaiseLastError();
            }
            // From here a crash removes it.
            if (!SetDeletionByHandle(h, true)) {
                const DWORD error = GetLastError();
                CloseHandle(h);
                folder.Remove(tempName_);
                throw IoError(static_cast<int32_t>(error));
            }
            file_.Adopt(reinterpret_cast<os::Handle>(h), FinalPath());
        },
        IoOperation::Create);
}

NewFile::~NewFile() {
    try {
        Abandon();
    } catch (...) {
        // Closing a file that is thrown away reports nothing anyone can act on.
    }
}

void NewFile::Commit(bool replace, const std::function<void()>& beforeRename) {
    try {
        file_.Sync();
        if (beforeRename) beforeRename();
        NamingFile(
            FinalPath(),
            [&] {
                HANDLE h = H(file_.Handle());
                if (!SetDeletionByHandle(h, false)) RaiseLastError();
                if (!RenameByHandle(h, Wide(FinalPath()), replace)) {
                    const DWORD error = GetLastError();
                    SetDeletionByHandle(h, true);
                    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) throw IoError(IoFileExists);
                    throw IoError(static_cast<int32_t>(error));
                }
            },
            IoOperation::Rename);
    } catch (...) {
        Abandon();
        throw;
    }
    done_ = true;
    file_.Close();
}

void NewFile::Abandon() {
    if (done_) return;
    done_ = true;
    try {
        file_.Close();
    } catch (...) {
        folder_.Remove(tempName_);
        throw;
    }
    // Gone with its last handle; a file system that kept it loses it here.
    folder_.Remove(tempName_);
}

}  // namespace kagiroku
