// POSIX descriptors beneath BinaryFile, and the Linux side of the file-name helpers.
#include <fcntl.h>
#include <stdio.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/files/FilePlatform.h"
#include "engine/files/NewFile.h"

namespace kagiroku {
namespace os {

namespace {

// Turns errno into the engine's IoError code. It must run right after the failing call, before
// anything else can overwrite errno.
[[noreturn]] void RaiseErrno() { throw IoError(IoCodeFromErrno(errno)); }

int Fd(Handle h) { return static_cast<int>(h); }

// A folder opens on Linux but reads as EISDIR; refuse it at once, as Windows does.
void RefuseDirectory(int fd) {
    // If fstat itself fails, the descriptor is kept and returned to the caller as if it were not a
    // folder.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        // The descriptor is closed before raising, so a refused folder does not leak one.
        close(fd);
        throw IoError(IoAccessDenied);
    }
}

}  // namespace

namespace {

// Shared by both read opens; flags adds O_NOFOLLOW for the no-follow variant. O_CLOEXEC keeps the
// descriptor out of programs this process starts.
Handle OpenReadWith(const std::string& path, int flags) {
    int fd;
    do
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) RaiseErrno();
    // Runs after a successful open, so a folder is refused at open time rather than at the first
    // read.
    RefuseDirectory(fd);
#ifdef POSIX_FADV_SEQUENTIAL
    // Only a hint for sequential read-ahead; its result is ignored.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return fd;
}

}  // namespace

Handle OpenRead(const std::string& path) { return OpenReadWith(path, 0); }

Handle OpenReadNoFollow(const std::string& path) { return OpenReadWith(path, O_NOFOLLOW); }

Handle Duplicate(Handle h) {
    // A minimum of 3 keeps the duplicate off descriptors 0, 1 and 2, even when one of them is
    // closed. It shares the original's file offset.
    const int fd = fcntl(Fd(h), F_DUPFD_CLOEXEC, 3);
    if (fd < 0) RaiseErrno();
    return fd;
}

std::string ReopenPath(Handle h) {
    // Where /proc is not there or not searchable, "" tells the caller that no reopening path
    // exists.
    if (access("/proc/self/fd", X_OK) != 0) return "";
    return "/proc/self/fd/" + std::to_string(h);
}

Handle Create(const std::string& path) {
    int fd;
    do
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Opening a folder for writing gives EISDIR; it is reported as access denied, as on
        // Windows.
        if (errno == EISDIR) throw IoError(IoAccessDenied);
        RaiseErrno();
    }
    return fd;
}

Handle CreateNew(const std::string& path) {
    int fd;
    do
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EISDIR) throw IoError(IoAccessDenied);
        RaiseErrno();
    }
    return fd;
}

void Sync(Handle h) {
    // EINVAL (a file that cannot be synced) and EROFS (a read-only file system) are taken as
    // nothing to push, not as failures.
    if (fsync(Fd(h)) != 0 && errno != EINVAL && errno != EROFS) RaiseErrno();
}

int32_t ReadSome(Handle h, void* buffer, int32_t count) {
    for (;;) {
        const ssize_t got = read(Fd(h), buffer, static_cast<size_t>(count));
        // A return of 0 means the end of the file; only EINTR is retried.
        if (got >= 0) return static_cast<int32_t>(got);
        if (errno != EINTR) RaiseErrno();
    }
}

void WriteAll(Handle h, const void* buffer, int32_t count) {
    const auto* p = static_cast<const char*>(buffer);
    // Loops over partial writes. For example, with count 10 and a write that returns 4, p advances
    // by 4 and 6 bytes remain for the next pass.
    while (count > 0) {
        const ssize_t put = write(Fd(h), p, static_cast<size_t>(count));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) RaiseErrno();
        // A write that returns 0 is reported as a full disk, so the loop cannot spin forever.
        if (put == 0) throw IoError(IoDiskFull);
        p += put;
        count -= static_cast<int32_t>(put);
    }
}

void WriteAllAt(Handle h, const void* buffer, int32_t count, int64_t offset) {
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        // pwrite leaves the shared file offset alone, which is why several threads may write at
        // once. The loop advances offset together with p.
        const ssize_t put = pwrite(Fd(h), p, static_cast<size_t>(count), static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) RaiseErrno();
        if (put == 0) throw IoError(IoDiskFull);
        p += put;
        offset += put;
        count -= static_cast<int32_t>(put);
    }
}

void SeekTo(Handle h, int64_t offset) {
    // A negative offset makes lseek fail with EINVAL, which is raised as IoError.
    if (lseek(Fd(h), static_cast<off_t>(offset), SEEK_SET) < 0) RaiseErrno();
}

int64_t FileSize(Handle h) {
    struct stat st;
    // The size is read through fstat, so the file position is untouched.
    if (fstat(Fd(h), &st) != 0) RaiseErrno();
    return static_cast<int64_t>(st.st_size);
}

int32_t CloseFile(Handle h) {
    // EINTR counts as closed: Linux has already released the descriptor, and a second close could
    // hit a number that was reused.
    if (close(Fd(h)) == 0 || errno == EINTR) return 0;
    return IoCodeFromErrno(errno);
}

namespace {

FileState StateFromStat(const struct stat& st) {
    FileState state;
    state.device = static_cast<std::uint64_t>(st.st_dev);
    state.file = static_cast<std::uint64_t>(st.st_ino);
    state.size = static_cast<int64_t>(st.st_size);
    // The time is kept in nanoseconds, so changes within one second still show: tv_sec 2 and
    // tv_nsec 5 give 2000000005.
    state.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

}  // namespace

bool StateOf(Handle h, FileState& state) {
    struct stat st;
    if (fstat(Fd(h), &st) != 0) return false;
    state = StateFromStat(st);
    return true;
}

bool IsFileAt(Handle h, const std::string& path) {
    struct stat open, named;
    // stat follows links at path; a failure of either call gives false.
    return fstat(Fd(h), &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

namespace {

// What lies at name in folder, against the file expected.
RemoveResult Compare(int folder, const std::string& name, const FileState& expected) {
    struct stat st;
    // AT_SYMLINK_NOFOLLOW inspects a link itself, so a link, a missing name or anything other than
    // a regular file counts as Replaced.
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return RemoveResult::Replaced;
    const FileState now = StateFromStat(st);
    if (now.device != expected.device || now.file != expected.file) return RemoveResult::Replaced;
    if (now.size != expected.size || now.modified != expected.modified) return RemoveResult::Changed;
    return RemoveResult::Removed;
}

bool RenameKeeping(int folder, const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE refuses to overwrite an existing name. Where the kernel or file system
    // lacks it (EINVAL, ENOSYS), a plain renameat is used instead, which can replace one.
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    return (errno == EINVAL || errno == ENOSYS) && renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

}  // namespace

RemoveResult RemoveIfUnchanged(Handle folderHandle, const std::string& path, const FileState& expected) {
    const int folder = Fd(folderHandle);
    // Only the last part of path is used, relative to folder, so folder must be path's own folder.
    const std::string name = ExtractFileName(path);
    const RemoveResult before = Compare(folder, name, expected);
    // The first check avoids renaming a file that already differs.
    if (before != RemoveResult::Removed) return before;
    // The name is moved aside under a fresh one and checked there, so that what
    // is deleted is what was checked, even when the name is swapped between the
    // check and the deletion; anything else is given its name back.
    const std::string aside = FreshTempName(name);
    if (!RenameKeeping(folder, name, aside)) return RemoveResult::Failed;
    const RemoveResult moved = Compare(folder, aside, expected);
    if (moved != RemoveResult::Removed) {
        // Putting the name back is best effort; its result is ignored.
        RenameKeeping(folder, aside, name);
        return moved;
    }
    // Flags 0 removes a non-directory entry, which is what Compare confirmed lay at aside.
    return unlinkat(folder, aside.c_str(), 0) == 0 ? RemoveResult::Removed : RemoveResult::Failed;
}

char PathSeparator() { return '/'; }

const char* PathDelimiters() { return "/"; }

bool IsReservedName(const std::string&) { return false; }

// Counts bytes: 128 two-byte characters make 256 bytes, which is too long.
bool NameTooLong(const std::string& name) { return name.size() > 255; }

}  // namespace os

bool NameTaken(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still takes the name.
    return lstat(path.c_str(), &st) == 0;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a dangling link gives false; a device or a pipe counts as a file.
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileStamp(const std::string& path, int64_t& size, std::string& modified) {
    struct stat st;
    struct tm local;
    // lstat reports a link's own size and time, not its target's.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || !localtime_r(&st.st_mtime, &local)) return false;
    char text[80];  // room for any values of the fields, so that nothing is ever cut
    snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    size = st.st_size;
    modified = text;
    return true;
}

std::string ExpandFileName(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::vector<char> cwd(PATH_MAX + 1);
        // When the current folder cannot be read, the path is returned unchanged.
        if (getcwd(cwd.data(), cwd.size()) == nullptr) return path;
        full = std::string(cwd.data()) + "/" + path;
    }
    // Fold "." and ".." and repeated separators; keep a trailing "/".
    std::vector<std::string> parts;
    // Starts past the leading "/". For example, cwd "/home/u" and path "a/../b/" give parts home,
    // u, b and the result "/home/u/b/".
    std::size_t start = 1;
    const bool trailing = full.size() > 1 && full.back() == '/';
    // With <=, the empty part after a trailing "/" is still visited, and then dropped.
    while (start <= full.size()) {
        std::size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            // A ".." at the root stays at the root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    if (out.empty() || trailing) out += "/";
    return out;
}

bool SameFile(const std::string& a, const std::string& b) {
    // The names are compared exactly, with no case folding, before the file identities are
    // compared.
    if (ExpandFileName(a) == ExpandFileName(b)) return true;
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string ProgramPath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace kagiroku
