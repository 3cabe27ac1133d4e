// POSIX side of LhaPlatform.h: file descriptors, O_EXCL creation, rename and link.
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace kagiroku {
namespace {

// ENOSPC (no room on the device) and EDQUOT (quota exceeded) both count as a full disk, so callers
// can tell a lack of room from any other write error.
bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// Turns an errno from a write, rename or link into the result codes LhaPlatform.h lists for those
// calls.
int WriteFailure(int error) { return IsDiskFull(error) ? kLhaDiskFull : kLhaCannotWrite; }

}  // namespace

NativeFile::~NativeFile() { Close(); }

bool NativeFile::OpenRead(const std::string& path, bool followLink) {
    // A reused object drops its previous descriptor before opening anew.
    Close();
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer. Regular files ignore it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW));
    // Fails for a missing or unreadable file and, with followLink false, for a symbolic link at
    // the name (O_NOFOLLOW refuses it).
    if (fd_ < 0) return false;
    // A directory, FIFO, socket or device opens without waiting here, but is refused now and its
    // descriptor released before false is returned.
    if (!IsRegularFile()) {
        Close();
        return false;
    }
    return true;
}

NativeFile::CreateResult NativeFile::CreateTemporaryIn(const NativeFolder& folder, const std::string& name) {
    Close();
    // O_CREAT with O_EXCL fails if anything, a link included, is at the name, and O_NOFOLLOW keeps
    // a link from being followed. Opening relative to folder.fd_ keeps the file in the held
    // folder. The umask can only narrow 0600.
    fd_ = ::openat(folder.fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) return kCreated;
    // EEXIST reaches the caller as kCreateExists, so it can pick another name and try again.
    if (errno == EEXIST) return kCreateExists;
    return IsDiskFull(errno) ? kCreateDiskFull : kCreateFailed;
}

NativeFile::CreateResult NativeFile::CreateUnnamed(const NativeFolder& folder) {
    Close();
    // Naming it later goes through /proc/self/fd (linkat with AT_EMPTY_PATH needs a capability).
    if (::access("/proc/self/fd", X_OK) != 0) return kCreateUnsupported;
    // O_TMPFILE with "." makes a file with no entry in the held folder. O_TMPFILE needs write
    // access; O_RDWR also lets it be read back.
    fd_ = ::openat(folder.fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        ::fchmod(fd_, 0600);  // owner-only whatever the umask
        return kCreated;
    }
    // File systems without unnamed files refuse with EOPNOTSUPP, older kernels with EISDIR or EINVAL.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return kCreateUnsupported;
    // Any other failure maps the same way as in CreateTemporaryIn.
    return IsDiskFull(errno) ? kCreateDiskFull : kCreateFailed;
}

bool NativeFile::OpenDuplicate(intptr_t handle) {
    Close();
    // F_DUPFD_CLOEXEC takes the lowest free descriptor at 3 or above, so the copy never lands on
    // standard input, output or error. It is closed on exec and shares the caller's file offset.
    fd_ = ::fcntl(static_cast<int>(handle), F_DUPFD_CLOEXEC, 3);
    if (fd_ >= 0 && IsRegularFile()) return true;
    // A failed dup leaves fd_ at -1; a copy that is not a regular file is closed here.
    Close();
    return false;
}

NativeFolder::~NativeFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool NativeFolder::Open(const std::string& path) {
    // Reopening closes the old descriptor first; on failure fd_ is -1 and the calls that use it
    // fail.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0;
}

int NativeFolder::Link(NativeFile& unnamed, const std::string& name) const {
    // 40 bytes hold "/proc/self/fd/", the digits and sign of any int, and the terminator.
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed.fd_);
    // AT_SYMLINK_FOLLOW makes linkat resolve the /proc entry to the open unnamed file itself and
    // give it `name` in the held folder. linkat never replaces an existing name, so EEXIST becomes
    // kLhaMoreFresh.
    if (::linkat(AT_FDCWD, self, fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return kLhaOk;
    return errno == EEXIST ? kLhaMoreFresh : WriteFailure(errno);
}

namespace {

// Both names lie in the one held folder. With replace, renameat puts the file in place of whatever
// is at `to` in one step.
int RenameAt(int folder, const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? kLhaOk : WriteFailure(errno);
    // RENAME_NOREPLACE has the kernel itself refuse an existing `to` with EEXIST, leaving no gap
    // between a check and the rename.
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return kLhaOk;
    if (errno == EEXIST) return kLhaMoreFresh;
    // EINVAL (the file system lacks the flag) and ENOSYS (the kernel lacks renameat2) go on to the
    // link route; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return WriteFailure(errno);
    // File systems without RENAME_NOREPLACE: a hard link never replaces either.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return errno == EEXIST ? kLhaMoreFresh : WriteFailure(errno);
    ::unlinkat(folder, from.c_str(), 0);
    // After the link the file has both names; unlinking `from` leaves only `to`. A failed unlink
    // is not reported, since the file is already in place.
    return kLhaOk;
}

}  // namespace

// Closed first: some file systems tell of a failed write only at close, and a file that failed
// never takes the name.
int NativeFolder::Commit(NativeFile& file, const std::string& from, const std::string& to, bool replace) const {
    // CloseChecked leaves the file closed whatever it returns, so every path out has it closed.
    int result = file.CloseChecked();
    if (result == kLhaOk) result = RenameAt(fd_, from, to, replace);
    // On a failed close or rename the temporary name is removed. An existing `to` is left
    // untouched when replace is false.
    if (result != kLhaOk) Remove(from);
    return result;
}

void NativeFolder::Discard(NativeFile& file, const std::string& name) const {
    file.Close();
    Remove(name);
}

void NativeFolder::Remove(const std::string& name) const { ::unlinkat(fd_, name.c_str(), 0); }

bool NativeFolder::Has(const std::string& name) const {
    struct stat st;
    // AT_SYMLINK_NOFOLLOW examines a link itself, so a dangling link still counts as present.
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool NativeFolder::IsFolder(const std::string& name) const {
    struct stat st;
    // Flags 0 follow links, so a link to a folder counts as a folder; any stat failure reads as
    // "not a folder".
    return ::fstatat(fd_, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool NativeFolder::Identity(const std::string& name, FileIdentity& id) const {
    struct stat st;
    // st_dev and st_ino together tell two names of one file apart from two files.
    if (::fstatat(fd_, name.c_str(), &st, 0) != 0) return false;
    id.volume = static_cast<uint64_t>(st.st_dev);
    id.file = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool NativeFile::IsOpen() const { return fd_ >= 0; }

size_t NativeFile::Read(uint8_t* data, size_t n) {
    // A read interrupted by a signal is tried again; any other error throws. Both n of 0 and end
    // of file return 0.
    for (;;) {
        const ssize_t got = ::read(fd_, data, n);
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) throw LhaError(kLhaCannotRead);
    }
}

void NativeFile::Write(const uint8_t* data, size_t n) {
    // write may take fewer bytes than asked, so the loop carries on from where it stopped. A
    // return of 0 with bytes left throws rather than spinning.
    while (n > 0) {
        const ssize_t put = ::write(fd_, data, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw LhaError(put < 0 && IsDiskFull(errno) ? kLhaDiskFull : kLhaCannotWrite);
        data += put;
        n -= static_cast<size_t>(put);
    }
}

void NativeFile::Seek(uint64_t offset) {
    // A failed seek reports as a read failure, as Size and ModifiedTime do.
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw LhaError(kLhaCannotRead);
}

uint64_t NativeFile::Size() {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw LhaError(kLhaCannotRead);
    return static_cast<uint64_t>(st.st_size);
}

bool NativeFile::IsRegularFile() {
    struct stat st;
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

int64_t NativeFile::ModifiedTime() {
    struct stat st;
    if (::fstat(fd_, &st) != 0) throw LhaError(kLhaCannotRead);
    return static_cast<int64_t>(st.st_mtime);
}

void NativeFile::SetModifiedTime(int64_t unixTime) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(unixTime);
    times[0].tv_nsec = 0;
    // Access time (times[0]) and modification time (times[1]) get the same whole second.
    times[1] = times[0];
    ::futimens(fd_, times);  // a time that cannot be set leaves the file as written
}

void NativeFile::FlushToDisk() {
    // EINVAL from fsync means the descriptor cannot be synced (a pipe or special file); it is
    // passed over, not thrown.
    if (::fsync(fd_) != 0 && errno != EINVAL) throw LhaError(IsDiskFull(errno) ? kLhaDiskFull : kLhaCannotWrite);
}

void NativeFile::CopyPermissionsFrom(NativeFile& other) {
    struct stat st;
    // Only the bits in 07777 (setuid, setgid, sticky and rwx) are copied. If `other` cannot be
    // examined, this file keeps its mode.
    if (::fstat(other.fd_, &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
}

bool NativeFile::Identity(FileIdentity& id) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    id.volume = static_cast<uint64_t>(st.st_dev);
    id.file = static_cast<uint64_t>(st.st_ino);
    return true;
}

void NativeFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int NativeFile::CloseChecked() {
    const int fd = fd_;
    // fd_ is cleared before close so the number is never closed twice. An interrupted close is not
    // retried, because the number may already be reused by another open.
    fd_ = -1;
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return kLhaOk;
    return IsDiskFull(errno) ? kLhaDiskFull : kLhaCannotWrite;
}

bool PathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link exists here.
    return ::lstat(path.c_str(), &st) == 0;
}

bool PathIdentity(const std::string& path, FileIdentity& id) {
    struct stat st;
    // stat follows links, so a dangling link has no identity.
    if (::stat(path.c_str(), &st) != 0) return false;
    id.volume = static_cast<uint64_t>(st.st_dev);
    id.file = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool IsDirectoryPath(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The umask narrows 0777. An existing folder counts as success; an existing non-folder at the path
// does not.
bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 || IsDirectoryPath(path); }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

int64_t DosTimeToUnix(uint32_t dosTime) {
    struct tm t {};
    t.tm_sec = static_cast<int>((dosTime & 0x1F) * 2);
    t.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    t.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    t.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    t.tm_mon = static_cast<int>(((dosTime >> 21) & 0x0F)) - 1;
    // The fields are two-second units (bits 0-4), minute (5-10), hour (11-15), day (16-20), month
    // 1-12 (21-24, stored in tm_mon as 0-11) and years since 1980 (25-31, plus 80 for tm_year).
    // Example: a low word of 0x645C gives 28×2=56 s, (0x645C>>5)&0x3F=34 min and 0x645C>>11=12 h.
    t.tm_year = static_cast<int>((dosTime >> 25) & 0x7F) + 80;
    // -1 lets mktime decide whether daylight saving applied at that local time.
    t.tm_isdst = -1;
    const time_t unixTime = ::mktime(&t);
    // When mktime cannot represent the time it returns -1, and the result is 0.
    return unixTime == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(unixTime);
}

std::string NameInSystemEncoding(const std::string& stored, bool storedIsUtf8) {
    if (storedIsUtf8) return stored;
    iconv_t cd = ::iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return stored;
    // Each input byte yields at most three UTF-8 bytes (a one-byte half-width kana becomes three),
    // so the buffer cannot run out.
    std::string out(stored.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(stored.data());
    size_t inLeft = stored.size(), outLeft = out.size();
    char* to = &out[0];
    // The conversion counts only if iconv succeeds and consumes all input; an invalid or cut-off
    // sequence returns the stored name unchanged.
    const bool ok = ::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    ::iconv_close(cd);
    if (!ok) return stored;
    // outLeft is the unused tail of the buffer, which is trimmed off.
    out.resize(out.size() - outLeft);
    return out;
}

bool RandomName(uint64_t& value) {
    for (;;) {
        // getrandom with flags 0 waits until the pool is ready. An interruption or short read asks
        // again for all eight bytes.
        const ssize_t got = ::getrandom(&value, sizeof value, 0);
        if (got == static_cast<ssize_t>(sizeof value)) return true;
        if (got < 0 && errno != EINTR) return false;
    }
}

bool FreeSpace(const std::string& folder, uint64_t& bytes) {
    struct statvfs info;
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &info) != 0) return false;
    // f_bavail counts blocks open to unprivileged users, in f_frsize units: 1000 blocks of 4096
    // bytes give 4096000.
    bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

// Without windows there is no one to ask, so replacing is always declined.
bool AskReplaceFile(void*, const std::string&) { return false; }

std::string StoredNameOf(const std::string& systemName) { return systemName; }

const char* ForbiddenNameBytes() { return ""; }

uint8_t HeaderOsId() { return 'U'; }

const char* SwitchStarts() { return "-"; }

bool IsReservedSystemName(const std::string&) { return false; }

const char* SystemSeparators() { return "/"; }

const char* FolderEnds() { return "/"; }

// Only a leading "/" makes a path absolute; an empty path is relative.
bool IsAbsoluteSystemPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool SystemNamesIgnoreCase() { return false; }

}  // namespace kagiroku
