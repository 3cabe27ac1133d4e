// Win32 side of LhaPlatform.h: the wide file API (paths are UTF-8, converted at each call) with full
// sharing, CREATE_NEW, deletion and renaming by handle, MoveFileEx and MessageBoxW.
#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "engine/core/FileByHandle.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"
#include "lha/Names.h"

namespace kagiroku {
namespace {

// Subtracting this and dividing by 10^7 turns a FILETIME into Unix seconds.
constexpr int64_t kFileTimeTo1970 = 116444736000000000LL;  // 100 ns ticks from 1601 to 1970

HANDLE AsHandle(void* h) { return static_cast<HANDLE>(h); }

// The first call only measures the wide length; the second fills a buffer of that size. Passing
// the byte count, not -1, leaves no terminator in the result. Empty text succeeds with an empty
// result, because a zero-length call would return 0, which reads as failure. With
// MB_ERR_INVALID_CHARS a bad byte makes the measurement 0, so ok turns false.
std::wstring Decode(UINT codePage, DWORD flags, const std::string& text, bool& ok) {
    ok = true;
    if (text.empty()) return std::wstring();
    const int n = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(codePage, flags, text.data(), n, nullptr, 0);
    ok = wide > 0;
    if (!ok) return std::wstring();
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), n, &w[0], wide);
    return w;
}

// With lost set, a character the code page lacks fails the conversion.
std::string Encode(UINT codePage, const std::wstring& text, bool& ok) {
    ok = true;
    if (text.empty()) return std::string();
    const int n = static_cast<int>(text.size());
    BOOL lost = FALSE;
    BOOL* lostFlag = codePage == CP_UTF8 ? nullptr : &lost;
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int bytes = WideCharToMultiByte(codePage, flags, text.data(), n, nullptr, 0, nullptr, lostFlag);
    // A name that measures 0 bytes or lost a character comes back empty with ok false.
    ok = bytes > 0 && !lost;
    if (!ok) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, flags, text.data(), n, &out[0], bytes, nullptr, lostFlag);
    return out;
}

// Every wide call takes its path through here; text that is not valid UTF-8 gives an empty wide
// string, and ok is ignored.
std::wstring W(const std::string& utf8) {
    bool ok;
    return Decode(CP_UTF8, 0, utf8, ok);
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

int64_t FileTimeToUnix(const FILETIME& ft) {
    // Ticks of kFileTimeTo1970 + 10000000 give 1 second; division truncates toward zero.
    const int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (ticks - kFileTimeTo1970) / 10000000;
}

FILETIME UnixToFileTime(int64_t unixTime) {
    // The reverse: 1 second becomes 116444746000000000 ticks, split into low and high 32-bit
    // words.
    const uint64_t ticks = static_cast<uint64_t>(unixTime * 10000000 + kFileTimeTo1970);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

}  // namespace

NativeFile::~NativeFile() { Close(); }

bool NativeFile::OpenRead(const std::string& path, bool followLink) {
    Close();
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target.
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // Full sharing lets other programs keep reading, writing and deleting the file while it is
    // open here.
    handle_ = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, flags, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    // A link opened itself carries FILE_ATTRIBUTE_REPARSE_POINT and is closed here, as is any
    // handle that is not a regular disk file or whose information cannot be read.
    if (IsOpen() && (!IsRegularFile() || !GetFileInformationByHandle(AsHandle(handle_), &info) ||
                     (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0))
        Close();
    return IsOpen();
}

NativeFile::CreateResult NativeFile::CreateTemporaryIn(const NativeFolder& folder, const std::string& name) {
    Close();
    // DELETE access: the deletion and the name are set through this handle.
    handle_ = CreateFileW(W(JoinPath(folder.path_, name)).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsOpen()) {
        const DWORD err = GetLastError();
        // Windows reports an existing name with either code; both become kCreateExists.
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return kCreateExists;
        return IsDiskFull(err) ? kCreateDiskFull : kCreateFailed;
    }
    // From here a crash or a kill removes it.
    if (SetDeletionByHandle(AsHandle(handle_), true)) return kCreated;
    // If the deletion mark cannot be set, the file is closed and removed by name, so no unmarked
    // temporary is left behind.
    Close();
    folder.Remove(name);
    return kCreateFailed;
}

// Windows has no unnamed files; callers then make a named one with CreateTemporaryIn.
NativeFile::CreateResult NativeFile::CreateUnnamed(const NativeFolder&) { return kCreateUnsupported; }

bool NativeFile::OpenDuplicate(intptr_t handle) {
    Close();
    HANDLE copy = INVALID_HANDLE_VALUE;
    // The copy is made in this same process with the same access and is not inherited by child
    // processes. It refers to the same file object, so it shares the file position.
    if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(handle), GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return false;
    handle_ = copy;
    if (IsRegularFile()) return true;
    Close();
    return false;
}

NativeFolder::~NativeFolder() {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

bool NativeFolder::Open(const std::string& path) {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
    // path_ is kept even when the open fails; NativeFolder's name-based calls join their names to
    // it.
    path_ = path;
    // Held without delete sharing: the folder cannot be renamed or removed (nor swapped for
    // another) while it is open, so its path leads to it throughout.
    handle_ = CreateFileW(W(path.empty() ? "." : path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    // A handle to something that is not a directory, such as a file at that path, is closed and
    // refused below.
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE && GetFileInformationByHandle(AsHandle(handle_), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
    handle_ = INVALID_HANDLE_VALUE;
    return false;
}

// CreateUnnamed never gives a file here, so linking only reports a write failure.
int NativeFolder::Link(NativeFile&, const std::string&) const { return kLhaCannotWrite; }

int NativeFolder::Commit(NativeFile& file, const std::string& from, const std::string& to, bool replace) const {
    HANDLE h = AsHandle(file.handle_);
    // The deletion mark is cleared before the rename. If clearing fails the mark stays, so closing
    // removes the file.
    if (!SetDeletionByHandle(h, false)) {
        file.Close();  // still marked: gone
        return kLhaCannotWrite;
    }
    // The new name is the full path under path_; replace decides whether a file already at `to`
    // may be replaced.
    if (!RenameByHandle(h, W(JoinPath(path_, to)), replace)) {
        // The error is read at once, before SetDeletionByHandle and Close can change it.
        const DWORD err = GetLastError();
        // Marking it again lets the Close below remove it. If even that fails, it is closed and
        // removed by `from`, which it still holds after the failed rename.
        if (!SetDeletionByHandle(h, true)) {
            file.Close();
            Remove(from);
        }
        // Close does nothing on a handle already closed, so reaching here after the branch above
        // is harmless.
        file.Close();
        // An existing target means kLhaMoreFresh only when replacing was not asked for.
        if (!replace && (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)) return kLhaMoreFresh;
        return IsDiskFull(err) ? kLhaDiskFull : kLhaCannotWrite;
    }
    const int closed = file.CloseChecked();
    if (closed != kLhaOk) Remove(to);  // the name just given: ours
    return closed;
}

// Its deletion is set: closing removes it.
void NativeFolder::Discard(NativeFile& file, const std::string&) const { file.Close(); }

// Each name-based folder call joins the name to path_; the folder held without delete sharing
// keeps that path leading to the same folder.
void NativeFolder::Remove(const std::string& name) const { RemoveFile(JoinPath(path_, name)); }

bool NativeFolder::Has(const std::string& name) const { return PathExists(JoinPath(path_, name)); }

bool NativeFolder::IsFolder(const std::string& name) const { return IsDirectoryPath(JoinPath(path_, name)); }

bool NativeFolder::Identity(const std::string& name, FileIdentity& id) const {
    return PathIdentity(JoinPath(path_, name), id);
}

bool NativeFile::IsOpen() const { return AsHandle(handle_) != INVALID_HANDLE_VALUE; }

// ReadFile succeeds with got 0 at end of file, which the caller takes as the end.
size_t NativeFile::Read(uint8_t* data, size_t n) {
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), data, static_cast<DWORD>(n), &got, nullptr)) throw LhaError(kLhaCannotRead);
    return got;
}

void NativeFile::Write(const uint8_t* data, size_t n) {
    while (n > 0) {
        DWORD put = 0;
        // A write that reports success but takes no bytes also throws, so the loop cannot spin.
        if (!WriteFile(AsHandle(handle_), data, static_cast<DWORD>(n), &put, nullptr) || put == 0)
            throw LhaError(IsDiskFull(GetLastError()) ? kLhaDiskFull : kLhaCannotWrite);
        data += put;
        n -= put;
    }
}

void NativeFile::Seek(uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(AsHandle(handle_), to, nullptr, FILE_BEGIN)) throw LhaError(kLhaCannotRead);
}

uint64_t NativeFile::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(handle_), &size)) throw LhaError(kLhaCannotRead);
    return static_cast<uint64_t>(size.QuadPart);
}

bool NativeFile::IsRegularFile() {
    BY_HANDLE_FILE_INFORMATION info;
    // FILE_TYPE_DISK excludes pipes, consoles and character devices; the directory attribute
    // excludes folders.
    return GetFileType(AsHandle(handle_)) == FILE_TYPE_DISK && GetFileInformationByHandle(AsHandle(handle_), &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int64_t NativeFile::ModifiedTime() {
    FILETIME written;
    if (!GetFileTime(AsHandle(handle_), nullptr, nullptr, &written)) throw LhaError(kLhaCannotRead);
    return FileTimeToUnix(written);
}

void NativeFile::SetModifiedTime(int64_t unixTime) {
    const FILETIME ft = UnixToFileTime(unixTime);
    SetFileTime(AsHandle(handle_), nullptr, nullptr, &ft);  // a time that cannot be set leaves the file as written
}

void NativeFile::FlushToDisk() {
    if (!FlushFileBuffers(AsHandle(handle_)))
        throw LhaError(IsDiskFull(GetLastError()) ? kLhaDiskFull : kLhaCannotWrite);
}

// Windows files have no POSIX permission bits to copy.
void NativeFile::CopyPermissionsFrom(NativeFile&) {}

bool NativeFile::Identity(FileIdentity& id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(AsHandle(handle_), &info)) return false;
    id.volume = info.dwVolumeSerialNumber;
    // The 64-bit file index is built from its two 32-bit halves; with the volume serial it tells
    // files apart.
    id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

void NativeFile::Close() {
    if (IsOpen()) CloseHandle(AsHandle(handle_));
    handle_ = INVALID_HANDLE_VALUE;
}

int NativeFile::CloseChecked() {
    if (!IsOpen()) return kLhaOk;
    const bool closed = CloseHandle(AsHandle(handle_)) != 0;
    // The error is read right after CloseHandle. The handle is invalidated whether or not the
    // close succeeded, so it is never closed twice.
    const DWORD err = GetLastError();
    handle_ = INVALID_HANDLE_VALUE;
    if (closed) return kLhaOk;
    return IsDiskFull(err) ? kLhaDiskFull : kLhaCannotWrite;
}

// GetFileAttributesW reports a link's own attributes, so a dangling link still exists here.
bool PathExists(const std::string& path) { return GetFileAttributesW(W(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool PathIdentity(const std::string& path, FileIdentity& id) {
    // No access asked, full sharing: this looks at the file without disturbing anyone using it.
    HANDLE h = CreateFileW(W(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!known) return false;
    id.volume = info.dwVolumeSerialNumber;
    id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

bool IsDirectoryPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(W(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectory(const std::string& path) {
    // CreateDirectoryW fails for an existing name; IsDirectoryPath then tells a folder (success)
    // from a file (failure).
    return CreateDirectoryW(W(path).c_str(), nullptr) || IsDirectoryPath(path);
}

void RemoveFile(const std::string& path) { DeleteFileW(W(path).c_str()); }

int64_t DosTimeToUnix(uint32_t dosTime) {
    FILETIME local, utc;
    // The high word is the date and the low word the time; both give local time, which
    // LocalFileTimeToFileTime moves to UTC. Either failure gives 0.
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime), &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return 0;
    return FileTimeToUnix(utc);
}

std::string NameInSystemEncoding(const std::string& stored, bool storedIsUtf8) {
    if (storedIsUtf8) return stored;
    bool ok;
    // MB_ERR_INVALID_CHARS makes a byte that is not Shift-JIS (code page 932) fail the decode
    // instead of becoming a replacement character, so such a name comes back unchanged.
    const std::wstring w = Decode(932, MB_ERR_INVALID_CHARS, stored, ok);
    if (!ok) return stored;
    const std::string utf8 = Encode(CP_UTF8, w, ok);
    return ok ? utf8 : stored;
}

std::string StoredNameOf(const std::string& systemName) {
    bool ok;
    const std::wstring w = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, systemName, ok);
    if (!ok) return systemName;
    // A character code page 932 lacks makes ok false, and the UTF-8 name is kept.
    const std::string shiftJis = Encode(932, w, ok);
    return ok ? shiftJis : systemName;
}

std::string AnsiToUtf8(const char* text) {
    bool ok;
    // CP_ACP is the system's ANSI code page; a failed conversion yields an empty string.
    const std::wstring w = Decode(CP_ACP, 0, text, ok);
    return Encode(CP_UTF8, w, ok);
}

std::string WideToUtf8(const wchar_t* text) {
    bool ok;
    return Encode(CP_UTF8, text, ok);
}

bool RandomName(uint64_t& value) {
    // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG uses the system generator; a
    // non-negative NTSTATUS is success.
    return BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value, BCRYPT_USE_SYSTEM_PREFERRED_RNG) >=
           0;
}

bool FreeSpace(const std::string& folder, uint64_t& bytes) {
    ULARGE_INTEGER available;
    // A null path asks about the current folder's volume; `available` counts what the caller's
    // quota allows.
    if (!GetDiskFreeSpaceExW(folder.empty() ? nullptr : W(folder).c_str(), &available, nullptr, nullptr)) return false;
    bytes = available.QuadPart;
    return true;
}

bool AskReplaceFile(void* owner, const std::string& path) {
    // Without an owner window no box is shown, and the answer is no.
    if (owner == nullptr) return false;
    const std::string text = path + "\r\nは既に存在します。\r\n置き換えますか?";
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter keeps the file; only Yes
    // returns true.
    return MessageBoxW(static_cast<HWND>(owner), W(text).c_str(), L"UNLHA32.DLL",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

const char* ForbiddenNameBytes() { return "*?\"<>|"; }

uint8_t HeaderOsId() { return 'M'; }

const char* SwitchStarts() { return "-/"; }

bool IsReservedSystemName(const std::string& name) {
    // Windows drops a trailing dot or blank, so such a name would be stored under another.
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return true;
    // Device names that Windows opens instead of a file, whatever the extension.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : kDevices)
        if (stem == d) return true;
    // COM or LPT plus one digit: "lpt1.log" is reserved, while "COM10" (five characters) is not.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
           stem[3] <= '9';
}

const char* SystemSeparators() { return "\\/"; }

const char* FolderEnds() { return "\\/:"; }

bool IsAbsoluteSystemPath(const std::string& path) {
    // A drive prefix such as "C:" counts with or without a separator after it, as do paths
    // starting with "\\" or "/".
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

bool SystemNamesIgnoreCase() { return true; }

}  // namespace kagiroku
