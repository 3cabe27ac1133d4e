// Scratch folder, input fields and invariant reports of the fuzz harnesses.
#include "fuzz/FuzzSupport.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kagiroku {
namespace fuzz {

namespace {

// Prefers /dev/shm when it is writable, then a nonempty TMPDIR, then /tmp; mkdtemp fills in the
// XXXXXX of the pattern in place, so the pattern itself becomes the path, and any failure aborts.
std::string MakeScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    std::string pattern = base + "/kagiroku-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("kagiroku fuzz: scratch folder");
        std::abort();
    }
    return pattern + "/";
}

// Runs at exit; the folder is emptied first because rmdir removes only an empty folder.
void RemoveScratchFolder() {
    const std::string& folder = ScratchFolder();
    ClearFolder(folder);
    rmdir(folder.c_str());
}

// lstat keeps a symbolic link from being followed, so it is unlinked as an entry; folders are
// emptied depth first before rmdir, and failures are ignored.
void RemoveTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& name : FolderEntries(path + "/"))
            RemoveTree(path + "/" + name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

}  // namespace

void InvariantBroken(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "\nkagiroku fuzz: invariant broken at %s:%d: %s\n", file, line, condition);
    std::abort();
}

// Both statics are set up once, on the first call, so the folder is made once and its removal is
// registered once with atexit.
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string made = MakeScratchFolder();
        return made;
    }();
    static const bool registered = std::atexit(RemoveScratchFolder) == 0;
    (void)registered;
    return folder;
}

// A folder that cannot be opened gives an empty list; sorting makes comparisons with expected
// lists, such as {"in.lzh", "out"}, independent of readdir order.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The folder path must end with "/", since names are appended to it directly.
void ClearFolder(const std::string& folder, const std::string& keep) {
    for (const std::string& name : FolderEntries(folder))
        if (name != keep) RemoveTree(folder + name);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed write shows up at the flush and aborts the run.
    if (!out.flush()) {
        std::fprintf(stderr, "kagiroku fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t FileSizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Past the end it returns 0 without moving, so a short input reads as zeros.
uint8_t InputReader::Byte() { return at_ < size_ ? data_[at_++] : 0; }

std::string InputReader::Counted() {
    const std::size_t want = Byte();
    // The count is clipped to what is left: with a count of 10 and 4 bytes left, 4 bytes come back
    // and at_ reaches size_.
    const std::size_t n = std::min(want, size_ - at_);
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
}

std::string InputReader::Rest() {
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
    at_ = size_;
    return bytes;
}

bool IsFormatOneRefusal(EngineStatus status) {
    switch (status) {
    case EngineStatus::PasswordNotStorable:
    case EngineStatus::NotContainer:
    case EngineStatus::WrongPassword:
    case EngineStatus::LengthMismatch:
    case EngineStatus::EndDamaged:
    case EngineStatus::UnsafeStoredName:
    case EngineStatus::OutputIsInput: return true;
    default: return false;
    }
}

}  // namespace fuzz
}  // namespace kagiroku
