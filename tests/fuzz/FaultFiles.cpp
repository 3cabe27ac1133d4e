// Snapshot comparisons, bystander files and the small tmpfs of the fault tests.
#include "FaultFiles.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kagiroku {
namespace faults {
namespace {

// Opens an existing file without creating it and writes the text in one call; true only when every
// byte went out in that single write.
bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// This process in a mount namespace of its own, once; "" or why it cannot be.
std::string PrivateMounts() {
    // The lambda runs once per process, so later callers get the cached answer and stay in the
    // same namespace.
    static const std::string why = [] {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (uid != 0) {
            // Without root, a new user namespace comes with the mount namespace, so that mounting
            // is permitted inside it.
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("not root, and no user namespace: ") + std::strerror(errno);
            // Writing "deny" here is required before an unprivileged process may write gid_map;
            // its own result is not checked.
            WriteText("/proc/self/setgroups", "deny");
            // Maps the outside user and group to 0 inside, one id each, e.g. "0 1000 1".
            if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return std::string("cannot map the user into its namespace");
        } else if (unshare(CLONE_NEWNS) != 0) {
            return std::string("no mount namespace: ") + std::strerror(errno);
        }
        // Recursive private propagation keeps the tmpfs mounted later from showing up outside this
        // namespace.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

}  // namespace

// Files only in `after` are not counted here; Added reports them.
int LostOrChanged(const test::Snapshot& before, const test::Snapshot& after) {
    int count = 0;
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end() || found->second != bytes) ++count;
    }
    return count;
}

std::set<std::string> Added(const test::Snapshot& before, const test::Snapshot& after) {
    std::set<std::string> added;
    for (const auto& entry : after)
        if (!before.count(entry.first)) added.insert(entry.first);
    return added;
}

void PlaceBystanders(const std::string& folder) {
    test::WriteFile(folder + "notes.txt", "bystander: must stay as it is\n");
    test::WriteFile(folder + "other.~@@", test::PatternText(3000, 1));
    test::WriteFile(folder + "archive.lzh", test::PatternText(700, 2));
    test::WriteFile(folder + "old.exe", "MZ" + test::PatternText(900, 3));
    test::MakeFolder(folder + "sub");
    test::WriteFile(folder + "sub/keep.bin", test::PatternText(20000, 4));
}

// On any failure ok_ stays false and why_ holds the reason.
SmallDisk::SmallDisk(const std::string& folder, std::size_t size) : folder_(folder) {
    why_ = PrivateMounts();
    if (!why_.empty()) return;
    test::MakeFolder(folder);
    const std::string options = "size=" + std::to_string(size) + ",mode=0777";
    // The size option caps the tmpfs, so writes past it fail with ENOSPC; mode=0777 lets the
    // mapped user write there.
    if (mount("kagiroku-faults", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    ok_ = true;
}

SmallDisk::~SmallDisk() {
    // Detaches lazily, so files still open do not keep the unmount from happening.
    if (ok_) umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::RemountReadOnly() {
    // Keeps the files already there; later creates and writes are refused.
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string ToHex(int code) {
    char text[16];
    // Negative codes print as unsigned, e.g. -1 as FFFFFFFF with a 32-bit unsigned.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
    return text;
}

void ReportFault(const std::string& fault, int writePoints, const std::string& outcome, int lostOrChanged) {
    // A writePoints of 0 or less prints as "-".
    std::printf("FAULT | %s | %s | %s | %d\n", fault.c_str(),
                writePoints > 0 ? std::to_string(writePoints).c_str() : "-", outcome.c_str(), lostOrChanged);
}

}  // namespace faults
}  // namespace kagiroku
