// Scratch folders, snapshots, bystander files and the small tmpfs of the fault tests.
#include "FaultFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kagiroku {
namespace faults {
namespace {

void RemoveTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        chmod(path.c_str(), 0700);
        if (DIR* dir = opendir(path.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") RemoveTree(path + "/" + name);
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void Walk(const std::string& root, const std::string& relative, Snapshot& out) {
    DIR* dir = opendir((root + relative).c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string path = root + relative + name;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) Walk(root, relative + name + "/", out);
        else out[relative + name] = GetFile(path);
    }
    closedir(dir);
}

bool WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// This process in a mount namespace of its own, once; "" or why it cannot be.
std::string PrivateMounts() {
    static const std::string why = [] {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (uid != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return std::string("not root, and no user namespace: ") + std::strerror(errno);
            WriteText("/proc/self/setgroups", "deny");
            if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
                return std::string("cannot map the user into its namespace");
        } else if (unshare(CLONE_NEWNS) != 0) {
            return std::string("no mount namespace: ") + std::strerror(errno);
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make the mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    return why;
}

}  // namespace

Scratch::Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kagiroku-faults-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

Scratch::~Scratch() { RemoveTree(path_.substr(0, path_.size() - 1)); }

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0777); }

std::string Pattern(std::size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

Snapshot TakeSnapshot(const std::string& folder) {
    Snapshot out;
    Walk(folder, "", out);
    return out;
}

int LostOrChanged(const Snapshot& before, const Snapshot& after) {
    int count = 0;
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end() || found->second != bytes) ++count;
    }
    return count;
}

std::set<std::string> Added(const Snapshot& before, const Snapshot& after) {
    std::set<std::string> added;
    for (const auto& entry : after)
        if (!before.count(entry.first)) added.insert(entry.first);
    return added;
}

void PlaceBystanders(const std::string& folder) {
    PutFile(folder + "notes.txt", "bystander: must stay as it is\n");
    PutFile(folder + "other.~@@", Pattern(3000, 1));
    PutFile(folder + "archive.lzh", Pattern(700, 2));
    PutFile(folder + "old.exe", "MZ" + Pattern(900, 3));
    MakeFolder(folder + "sub");
    PutFile(folder + "sub/keep.bin", Pattern(20000, 4));
}

SmallDisk::SmallDisk(const std::string& folder, std::size_t size) : folder_(folder) {
    why_ = PrivateMounts();
    if (!why_.empty()) return;
    MakeFolder(folder);
    const std::string options = "size=" + std::to_string(size) + ",mode=0777";
    if (mount("kagiroku-faults", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return;
    }
    ok_ = true;
}

SmallDisk::~SmallDisk() {
    if (ok_) umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::RemountReadOnly() {
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::string ToHex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(code));
    return text;
}

void ReportFault(const std::string& fault, int writePoints, const std::string& outcome, int lostOrChanged) {
    std::printf("FAULT | %s | %s | %s | %d\n", fault.c_str(),
                writePoints > 0 ? std::to_string(writePoints).c_str() : "-", outcome.c_str(), lostOrChanged);
}

}  // namespace faults
}  // namespace kagiroku
