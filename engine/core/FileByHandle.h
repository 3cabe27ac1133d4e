// Windows: a file's deletion and its name, set through its handle (for the engine's new files and the LHA library's).
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace kagiroku {

// Whether the file goes when its last handle closes (the handle needs DELETE
// access). Set by handle, never with FILE_FLAG_DELETE_ON_CLOSE, whose deletion
// cannot be cleared: the file would go at close though clearing reported success.
inline bool SetDeletionByHandle(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO info;
    info.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// Renames the open file (DELETE access) to path, its folder's path and the new
// name (a bare name is not taken in the file's own folder on every system); a
// file already there is replaced only with replace.
inline bool RenameByHandle(HANDLE file, const std::wstring& path, bool replace) {
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, path.data(), path.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

}  // namespace kagiroku
#endif
