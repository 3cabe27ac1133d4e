// New files by descriptor on Linux: openat, renameat and unlinkat relative
// to the folder opened once; O_TMPFILE until the file is whole.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "engine/core/IoError.h"
#include "engine/files/NewFile.h"

namespace kagiroku {

namespace {

// A random name is taken only by someone who sees it made; beyond this many
// such names someone is taking them all.
constexpr int MaxTempTries = 100;

std::atomic<bool> g_refuseUnnamed(false);

[[noreturn]] void RaiseErrno(IoOperation operation = IoOperation::Unknown) {
    throw IoError(IoCodeFromErrno(errno), operation);
}

int Fd(os::Handle h) { return static_cast<int>(h); }

// The one place that decides between the unnamed and the named form. An
// unnamed file is made only where it can be named later without privileges:
// linkat of /proc/self/fd/N with AT_SYMLINK_FOLLOW needs /proc (AT_EMPTY_PATH
// would need a capability on older kernels). The file systems without
// O_TMPFILE (vfat, exFAT, some network ones) refuse it with EOPNOTSUPP, older
// kernels with EISDIR or EINVAL: those make the named form.
int CreateUnnamed(int folder) {
    if (g_refuseUnnamed || access("/proc/self/fd", X_OK) != 0) return -1;
    int fd;
    do
        fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
    RaiseErrno(IoOperation::Create);
}

// The named form: exclusive, owner-only, never through a link.
int CreateNamed(int folder, const std::string& name) {
    int fd;
    do
        fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) return -1;
    if (fd < 0) RaiseErrno(IoOperation::Create);
    return fd;
}

// Gives the unnamed file on fd a name in the folder; false when it is taken.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    RaiseErrno(IoOperation::Rename);
}

// Moves from onto to in the folder; without replace an existing to stays
// (IoFileExists).
void RenameIn(int folder, const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        if (renameat(folder, from.c_str(), folder, to.c_str()) != 0) RaiseErrno(IoOperation::Rename);
        return;
    }
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return;
    // File systems without RENAME_NOREPLACE: a hard link is exclusive too.
    if (errno != EINVAL && errno != ENOSYS) RaiseErrno(IoOperation::Rename);
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) RaiseErrno(IoOperation::Rename);
    unlinkat(folder, from.c_str(), 0);
}

}  // namespace

namespace testing {
void RefuseUnnamedFiles(bool refuse) { g_refuseUnnamed = refuse; }
}  // namespace testing

Folder::Folder(const std::string& path) : path_(path) {
    int fd;
    do
        fd = open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw IoError(IoCodeFromErrno(errno), path.empty() ? "." : path, IoOperation::Open);
    handle_ = fd;
}

Folder::Folder(const Folder& parent, const std::string& name) : path_(parent.PathOf(name)) {
    int fd;
    do
        fd = openat(Fd(parent.Handle()), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw IoError(IoCodeFromErrno(errno), path_, IoOperation::Open);
    handle_ = fd;
}

Folder::~Folder() { close(Fd(handle_)); }

bool Folder::MakeFolder(const std::string& name) const {
    if (mkdirat(Fd(handle_), name.c_str(), 0700) == 0) return true;
    if (errno == EEXIST) return false;
    throw IoError(IoCodeFromErrno(errno), PathOf(name), IoOperation::Create);
}

bool Folder::RemoveFolder(const std::string& name) const {
    return unlinkat(Fd(handle_), name.c_str(), AT_REMOVEDIR) == 0;
}

os::Handle Folder::OpenRead(const std::string& name) const {
    int fd;
    do
        fd = openat(Fd(handle_), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw IoError(IoCodeFromErrno(errno), PathOf(name), IoOperation::Open);
    return fd;
}

bool Folder::Taken(const std::string& name) const {
    struct stat st;
    return fstatat(Fd(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool Folder::Remove(const std::string& name) const { return unlinkat(Fd(handle_), name.c_str(), 0) == 0; }

NewFile::NewFile(const Folder& folder, const std::string& finalName) : folder_(folder), finalName_(finalName) {
    NamingFile(
        FinalPath(),
        [&] {
            int fd = CreateUnnamed(Fd(folder.Handle()));
            for (int n = 0; fd < 0 && n < MaxTempTries; ++n) {
                tempName_ = FreshTempName(finalName);
                fd = CreateNamed(Fd(folder.Handle()), tempName_);
            }
            if (fd < 0) throw IoError(IoNamesTaken, folder.Path().empty() ? "." : folder.Path());
            // Owner-only whatever the umask.
            fchmod(fd, 0600);
            file_.Adopt(fd, FinalPath());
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
    const int folder = Fd(folder_.Handle());
    // A second descriptor names an unnamed file after the first is closed, so
    // that a failure the close reports (a delayed write error) comes before
    // the file has a name.
    int fd = -1;
    try {
        file_.Sync();
        if (Unnamed()) {
            fd = fcntl(Fd(file_.Handle()), F_DUPFD_CLOEXEC, 3);
            if (fd < 0) RaiseErrno();
        }
        file_.Close();
        if (beforeRename) beforeRename();
        NamingFile(
            FinalPath(),
            [&] {
                if (!Unnamed()) {
                    RenameIn(folder, tempName_, finalName_, replace);
                    tempName_.clear();
                    return;
                }
                if (!replace) {
                    if (!LinkUnnamed(fd, folder, finalName_)) throw IoError(IoFileExists);
                    return;
                }
                // A link never replaces: a fresh name first, then a rename onto the final one.
                std::string fresh;
                for (int n = 0; fresh.empty(); ++n) {
                    if (n == MaxTempTries) throw IoError(IoNamesTaken);
                    fresh = FreshTempName(finalName_);
                    if (!LinkUnnamed(fd, folder, fresh)) fresh.clear();
                }
                if (renameat(folder, fresh.c_str(), folder, finalName_.c_str()) != 0) {
                    const int err = errno;
                    unlinkat(folder, fresh.c_str(), 0);
                    throw IoError(IoCodeFromErrno(err));
                }
            },
            IoOperation::Rename);
    } catch (...) {
        if (fd >= 0) close(fd);
        Abandon();
        throw;
    }
    if (fd >= 0) close(fd);
    done_ = true;
    // Makes the new name durable.
    fsync(folder);
}

void NewFile::Abandon() {
    if (done_) return;
    done_ = true;
    try {
        file_.Close();
    } catch (...) {
        if (!Unnamed()) folder_.Remove(tempName_);
        throw;
    }
    if (!Unnamed()) folder_.Remove(tempName_);
}

}  // namespace kagiroku
