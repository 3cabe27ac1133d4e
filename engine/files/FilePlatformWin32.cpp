// Win32 handles beneath BinaryFile, and the Windows side of the file-name helpers. Paths are
// UTF-8 and go to the wide calls, so that every name Windows holds can be opened.
#include <windows.h>

#include <vector>

#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/format/StoredName.h"
#include "engine/files/FilePlatform.h"
#include "engine/text/WideText.h"

namespace kagiroku {
namespace os {

// Every open shares read, write and delete, so other programs can still use, rename or delete the
// file.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

namespace {

// The Win32 error code goes into IoError as it is; it must be read before any other call can
// change it.
[[noreturn]] void RaiseLastError() { throw IoError(static_cast<int32_t>(GetLastError())); }

HANDLE H(Handle h) { return reinterpret_cast<HANDLE>(h); }

Handle OpenWith(const std::string& path, DWORD access, DWORD disposition) {
    // Wide() passes the UTF-8 path to the wide call. FILE_FLAG_SEQUENTIAL_SCAN is a read-ahead
    // hint.
    HANDLE h = CreateFileW(Wide(path).c_str(), access, ShareAll, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) RaiseLastError();
    return reinterpret_cast<Handle>(h);
}

}  // namespace

Handle OpenRead(const std::string& path) { return OpenWith(path, GENERIC_READ, OPEN_EXISTING); }

// Windows has no separate no-follow open here; it behaves exactly as OpenRead.
Handle OpenReadNoFollow(const std::string& path) { return OpenRead(path); }

Handle Duplicate(Handle h) {
    HANDLE copy = nullptr;
    // FALSE keeps the copy from being inherited by child processes. Both handles refer to one file
    // object and so share its position.
    if (!DuplicateHandle(GetCurrentProcess(), H(h), GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        RaiseLastError();
    return reinterpret_cast<Handle>(copy);
}

// Windows offers no such path, so callers must read through Duplicate instead.
std::string ReopenPath(Handle) { return ""; }

// Read access too: GetFileSizeEx needs FILE_READ_ATTRIBUTES.
Handle Create(const std::string& path) { return OpenWith(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS); }

// CREATE_NEW fails when the name exists and leaves it alone. Read access is asked for too, as in
// Create.
Handle CreateNew(const std::string& path) { return OpenWith(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW); }

void Sync(Handle h) {
    // Any failure raises here, unlike the POSIX side, which ignores EINVAL and EROFS.
    if (!FlushFileBuffers(H(h))) RaiseLastError();
}

int32_t ReadSome(Handle h, void* buffer, int32_t count) {
    DWORD got = 0;
    if (!ReadFile(H(h), buffer, static_cast<DWORD>(count), &got, nullptr)) {
        // End of file may come back as ERROR_HANDLE_EOF instead of a success with 0 bytes; both
        // give 0.
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        RaiseLastError();
    }
    return static_cast<int32_t>(got);
}

void WriteAll(Handle h, const void* buffer, int32_t count) {
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD put = 0;
        if (!WriteFile(H(h), p, static_cast<DWORD>(count), &put, nullptr)) RaiseLastError();
        // A successful write of 0 bytes is reported as a full disk, so the loop cannot spin.
        if (put == 0) throw IoError(IoDiskFull);
        p += put;
        count -= static_cast<int32_t>(put);
    }
}

void WriteAllAt(Handle h, const void* buffer, int32_t count, int64_t offset) {
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        // A fresh OVERLAPPED is built on each pass because the offset advances. Its two halves
        // split the 64-bit offset: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
        DWORD put = 0;
        if (!WriteFile(H(h), p, static_cast<DWORD>(count), &put, &at)) RaiseLastError();
        if (put == 0) throw IoError(IoDiskFull);
        p += put;
        offset += put;
        count -= static_cast<int32_t>(put);
    }
}

void SeekTo(Handle h, int64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    // A negative offset makes SetFilePointerEx fail, which is raised as IoError.
    if (!SetFilePointerEx(H(h), to, nullptr, FILE_BEGIN)) RaiseLastError();
}

int64_t FileSize(Handle h) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(H(h), &size)) RaiseLastError();
    return size.QuadPart;
}

// A failure returns the Win32 error code rather than raising.
int32_t CloseFile(Handle h) { return CloseHandle(H(h)) ? 0 : static_cast<int32_t>(GetLastError()); }

namespace {

FileState StateFromInfo(const BY_HANDLE_FILE_INFORMATION& info) {
    FileState state;
    state.device = info.dwVolumeSerialNumber;
    state.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    state.size = static_cast<int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // The write time is the raw FILETIME count, so states are only compared with states taken by
    // this same code.
    state.modified = static_cast<int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                          info.ftLastWriteTime.dwLowDateTime);
    return state;
}

}  // namespace

bool StateOf(Handle h, FileState& state) {
    BY_HANDLE_FILE_INFORMATION info;
    // Gives false rather than raising when the system cannot tell.
    if (!GetFileInformationByHandle(H(h), &info)) return false;
    state = StateFromInfo(info);
    return true;
}

bool IsFileAt(Handle h, const std::string& path) {
    FileState open;
    BY_HANDLE_FILE_INFORMATION info;
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too. Without FILE_FLAG_OPEN_REPARSE_POINT
    // the open follows links, as the declaration says.
    HANDLE named = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(named, &info) != 0;
    // The probe handle is closed before the comparison; only the volume serial and file index are
    // compared.
    CloseHandle(named);
    if (!known || !StateOf(h, open)) return false;
    const FileState there = StateFromInfo(info);
    return there.device == open.device && there.file == open.file;
}

RemoveResult RemoveIfUnchanged(Handle, const std::string& path, const FileState& expected) {
    // Opened for deletion without following a link: what is checked is what goes.
    HANDLE h = CreateFileW(Wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A missing name counts as Replaced ("to none"); any other failure to open means the file
    // could not be deleted.
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? RemoveResult::Replaced : RemoveResult::Failed;
    BY_HANDLE_FILE_INFORMATION info;
    RemoveResult result = RemoveResult::Failed;
    if (GetFileInformationByHandle(h, &info)) {
        const FileState now = StateFromInfo(info);
        // A folder or a reparse point at the name never counts as the expected file, even though
        // it was opened as itself.
        if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            now.device != expected.device || now.file != expected.file)
            result = RemoveResult::Replaced;
        else if (now.size != expected.size || now.modified != expected.modified)
            result = RemoveResult::Changed;
        else {
            // Deletion is set through the very handle that was checked. Windows removes the file
            // once its last handle closes, and other programs may still hold one because deletion
            // is shared.
            FILE_DISPOSITION_INFO disposition = {TRUE};
            if (SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition))
                result = RemoveResult::Removed;
        }
    }
    CloseHandle(h);
    return result;
}

char PathSeparator() { return '\\'; }

// ":" ends the folder part too, so "C:name" splits after the drive.
const char* PathDelimiters() { return "\\:"; }

// Windows drops trailing dots and spaces, so a name of nothing else would be the folder itself.
bool IsReservedName(const std::string& name) {
    // Device names map to devices in every folder, with any extension.
    return name.find_first_not_of(". ") == std::string::npos ||
           kr_is_device_name(reinterpret_cast<const unsigned char*>(name.data()), name.size());
}

bool NameTooLong(const std::string& name) {
    std::size_t units = 0;
    for (unsigned char c : name) {
        // Each byte that is not a continuation byte (10xxxxxx) starts one UTF-16 unit. Lead bytes
        // from 0xF0 up start characters beyond U+FFFF, which need a second unit: "a" plus a
        // four-byte character makes 3 units.
        if ((c & 0xC0) != 0x80) ++units;
        if (c >= 0xF0) ++units;
    }
    return units > 255;
}

}  // namespace os

// Any attributes at all, a folder's included, mean the name is taken.
bool NameTaken(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileStamp(const std::string& path, int64_t& size, std::string& modified) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME when;
    // The UTC last-write time is converted to local time before being split into fields.
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !FileTimeToSystemTime(&local, &when))
        return false;
    char text[32];
    // The same layout as the POSIX side, so both platforms show one stamp format.
    wsprintfA(text, "%04u/%02u/%02u %02u:%02u:%02u", when.wYear, when.wMonth, when.wDay, when.wHour, when.wMinute,
              when.wSecond);
    size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    modified = text;
    return true;
}

std::string ExpandFileName(const std::string& path) {
    // An empty path is returned as it is, without asking the system.
    if (path.empty()) return path;
    const std::wstring wide = Wide(path);
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return path;
        // On success n excludes the terminator and fits the buffer. Otherwise n is the size
        // needed, terminator included, and the buffer grows to it.
        if (n < buffer.size()) return Narrow(buffer.data(), n);
        buffer.resize(n + 1);
    }
}

namespace {

// Volume serial and file index of an existing file, for identity checks.
bool FileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Backup semantics lets folders be identified as well; only attribute access is asked for.
    HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, os::ShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    // Names are compared first, ASCII case ignored; the two files are opened only when the names
    // differ.
    if (SameFileName(a, b)) return true;
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return FileIdentity(a, ia) && FileIdentity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string ProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        // A result that fills the buffer may have been cut, so the buffer doubles and the call is
        // retried: with 261 units and n = 260, it grows to 522.
        if (n < buffer.size() - 1) return Narrow(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kagiroku
