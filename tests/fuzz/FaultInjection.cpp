// The wrapped system calls (-Wl,--wrap=open,...): count the write points of the
// watched folder and fail them from the planned one on.
#include "FaultInjection.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buffer, size_t count);
ssize_t __real_write(int fd, const void* buffer, size_t count);
ssize_t __real_pwrite(int fd, const void* buffer, size_t count, off_t offset);
int __real_close(int fd);
int __real_fsync(int fd);
ssize_t __real_copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t count,
                               unsigned int flags);
int __real_rename(const char* from, const char* to);
int __real_link(const char* from, const char* to);
int __real_openat(int folder, const char* path, int flags, ...);
int __real_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
int __real_renameat(int fromFolder, const char* from, int toFolder, const char* to);
int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags);
}

namespace kagiroku {
namespace faults {
namespace {

struct State {
    bool armed = false;
    Plan plan;
    int points = 0;
    bool fired = false;
    std::map<int, std::string> writing;                  // watched descriptors opened for writing
    std::map<int, std::pair<std::string, int>> reading;  // path and reads so far
};

State& S() {
    static State state;
    return state;
}

// Folders opened (for the calls relative to them), by descriptor, each with
// its trailing "/": kept whether or not a plan is armed.
std::map<int, std::string>& Folders() {
    static std::map<int, std::string> folders;
    return folders;
}

// A path through a file or folder this process holds open (/proc/self/fd/N,
// /proc/self/fd/N/...), as the file or folder was named when it was opened.
std::string Resolved(const std::string& path) {
    static const std::string self = "/proc/self/fd/";
    if (path.compare(0, self.size(), self) != 0) return path;
    const std::size_t slash = path.find('/', self.size());
    const int fd = std::atoi(path.substr(self.size(), slash - self.size()).c_str());
    if (slash == std::string::npos) {
        const auto file = S().reading.find(fd);
        return file == S().reading.end() ? path : file->second.first;
    }
    const auto found = Folders().find(fd);
    return found == Folders().end() ? path : found->second + path.substr(slash + 1);
}

// The path a call relative to a folder descriptor names.
std::string PathAt(int folder, const char* path) {
    if (folder == AT_FDCWD || path == nullptr || path[0] == '/') return path ? Resolved(path) : "";
    const auto found = Folders().find(folder);
    if (found == Folders().end()) return path;
    return std::string(path) == "." ? found->second : found->second + path;
}

bool Watched(const char* path) {
    const std::string& folder = S().plan.folder;
    return S().armed && path != nullptr && !folder.empty() && std::string(path).compare(0, folder.size(), folder) == 0;
}

// Counts a write point; true when it must fail.
bool FailHere() {
    State& s = S();
    ++s.points;
    if (s.fired || (s.plan.failAt > 0 && s.points == s.plan.failAt)) {
        s.fired = true;
        return true;
    }
    return false;
}

void BeforeRead(int fd) {
    auto found = S().reading.find(fd);
    if (found == S().reading.end() || !S().plan.beforeRead) return;
    S().plan.beforeRead(found->second.first, ++found->second.second);
}

// Writes come from more than one thread at once (a file written piece by
// piece at its places): the write points are counted one at a time.
std::mutex& WriteLock() {
    static std::mutex lock;
    return lock;
}

// How a write fails at a write point: 0 when it does not, -1 when it fails
// whole, or the bytes to write before the disk is full.
ssize_t WriteFault(int fd, size_t count) {
    std::lock_guard<std::mutex> lock(WriteLock());
    if (!S().armed || !S().writing.count(fd) || !FailHere()) return 0;
    // A disk that fills up takes part of the last write first.
    if (S().plan.partialWrite && S().points == S().plan.failAt && count > 1) return static_cast<ssize_t>(count / 2);
    errno = ENOSPC;
    return -1;
}

}  // namespace

void Arm(const Plan& plan) {
    State& s = S();
    s = State();
    s.plan = plan;
    s.armed = true;
}

void Disarm() { S().armed = false; }
int WritePoints() { return S().points; }
bool Fired() { return S().fired; }

}  // namespace faults
}  // namespace kagiroku

using namespace kagiroku::faults;

// What open and openat share before the call: the hook before a file is
// made, and the planned failure of a write point (false, errno set).
bool BeforeOpen(const std::string& path, int flags) {
    if (!Watched(path.c_str())) return true;
    static bool inHook = false;
    const bool creates = ((flags & O_CREAT) && (flags & O_EXCL)) || (flags & O_TMPFILE) == O_TMPFILE;
    if (!inHook && creates && S().plan.beforeCreate) {
        inHook = true;
        S().plan.beforeCreate(path);
        inHook = false;
    }
    if ((flags & O_ACCMODE) != O_RDONLY && FailHere()) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// ... and after it: a watched file opened is followed by its descriptor.
void AfterOpen(const std::string& path, int flags, int fd) {
    if (fd < 0 || !Watched(path.c_str())) return;
    if ((flags & O_ACCMODE) != O_RDONLY)
        S().writing[fd] = path;
    else
        S().reading[fd] = {path, 0};
}

extern "C" {

int __wrap_open(const char* given, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const std::string path = Resolved(given);
    if (!BeforeOpen(path, flags)) return -1;
    const int fd = __real_open(given, flags, mode);
    if (fd >= 0 && (flags & O_DIRECTORY) && (flags & O_TMPFILE) != O_TMPFILE) {
        std::string folder = path;
        if (folder.empty() || folder.back() != '/') folder += '/';
        Folders()[fd] = folder;
    }
    AfterOpen(path, flags, fd);
    return fd;
}

// Files made relative to a folder (the unnamed and the named new files): the
// same write points as open.
int __wrap_openat(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const std::string path = PathAt(folder, name);
    if (!BeforeOpen(path, flags)) return -1;
    const int fd = __real_openat(folder, name, flags, mode);
    AfterOpen(path, flags, fd);
    return fd;
}

ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    if (S().armed) BeforeRead(fd);
    return __real_read(fd, buffer, count);
}

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
    const ssize_t fault = WriteFault(fd, count);
    if (fault < 0) return -1;
    return __real_write(fd, buffer, fault > 0 ? static_cast<size_t>(fault) : count);
}

ssize_t __wrap_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    const ssize_t fault = WriteFault(fd, count);
    if (fault < 0) return -1;
    return __real_pwrite(fd, buffer, fault > 0 ? static_cast<size_t>(fault) : count, offset);
}

ssize_t __wrap_copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t count,
                               unsigned int flags) {
    if (S().armed && S().writing.count(out)) {
        if (S().plan.noInSystemCopy) {
            errno = EXDEV;
            return -1;
        }
        BeforeRead(in);
        if (FailHere()) {
            errno = ENOSPC;
            return -1;
        }
    }
    return __real_copy_file_range(in, inOffset, out, outOffset, count, flags);
}

int __wrap_fsync(int fd) {
    if (S().armed && S().writing.count(fd) && S().plan.beforeSync) S().plan.beforeSync(S().writing[fd]);
    if (S().armed && S().writing.count(fd) && FailHere()) {
        errno = ENOSPC;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_close(int fd) {
    Folders().erase(fd);
    if (!S().armed) return __real_close(fd);
    S().reading.erase(fd);
    const bool written = S().writing.erase(fd) > 0;
    const int result = __real_close(fd);
    if (written && FailHere()) {
        errno = ENOSPC;  // a delayed write error, as network file systems report at close
        return -1;
    }
    return result;
}

int __wrap_rename(const char* from, const char* to) {
    if (Watched(to) && FailHere()) {
        errno = ENOSPC;
        return -1;
    }
    return __real_rename(from, to);
}

int __wrap_link(const char* from, const char* to) {
    if (Watched(to) && FailHere()) {
        errno = ENOSPC;
        return -1;
    }
    return __real_link(from, to);
}

int __wrap_linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (Watched(PathAt(toFolder, to).c_str()) && FailHere()) {
        errno = ENOSPC;
        return -1;
    }
    return __real_linkat(fromFolder, from, toFolder, to, flags);
}

int __wrap_renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (Watched(PathAt(toFolder, to).c_str()) && FailHere()) {
        errno = ENOSPC;
        return -1;
    }
    return __real_renameat(fromFolder, from, toFolder, to);
}

int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    if (Watched(PathAt(toFolder, to).c_str()) && FailHere()) {
        errno = ENOSPC;
        return -1;
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
