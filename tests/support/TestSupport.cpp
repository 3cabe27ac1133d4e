// Files and folders for the tests, through std::filesystem and stdio, so that
// the same code serves Linux and Windows (UTF-8 names become UTF-16 at the
// system's wide calls there).
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

namespace kagiroku::test {

namespace fs = std::filesystem;

namespace {

// Turns the program's UTF-8 text into a path, so that on Windows the wide calls get the right
// UTF-16 name.
fs::path PathOf(const std::string& name) { return fs::u8path(name); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    // The mode is widened one char at a time, which is only correct for ASCII modes such as "rb"
    // and "wb".
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(PathOf(path).c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Appends to `bytes` and does not clear it first. It returns false only when the open fails; a
// read error simply ends the loop as the end of the file does.
bool ReadInto(const std::string& path, std::string& bytes) {
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) return false;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.append(chunk, n);
    std::fclose(f);
    return true;
}

void Write(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = OpenFile(path, "wb");
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
    // An empty write skips fwrite, so an empty Bytes whose data() may be null is never passed to
    // it.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose is checked as well, because buffered data that fails to reach the disk is reported
    // only when the file is closed.
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

bool IsFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(path, ignored));
}

// Gives the owner every right on the folders of a tree, so that a test's
// read-only folder does not keep its files from being removed.
void OpenUp(const fs::path& folder) {
    // Uses symlink_status, so a link to a folder is neither opened up nor followed.
    if (!IsFolder(folder)) return;
    std::error_code ignored;
    // The rights are added before the folder is listed, because a folder that cannot be read
    // cannot be listed and its entries cannot be removed.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        OpenUp(it->path());
}

// `relative` is empty at the top and ends with Sep below it. For example, file x in subfolder d
// becomes "d" + Sep + "x". Links to folders are stored as files, and a file that cannot be read is
// stored as empty.
void Walk(const std::string& root, const std::string& relative, Snapshot& out) {
    for (const std::string& name : ListFolder(root + relative)) {
        const std::string path = root + relative + name;
        if (IsFolder(PathOf(path))) {
            Walk(root, relative + name + Sep, out);
        } else {
            std::string bytes;
            ReadInto(path, bytes);
            out[relative + name] = bytes;
        }
    }
}

}  // namespace

TempFolder::TempFolder(const std::string& tag) {
#ifdef _WIN32
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    // The process id and a counter that climbs across objects keep the names apart. A name that
    // already exists just moves on to the next number, and any other failure throws.
    static unsigned counter = 0;
    for (;;) {
        const fs::path candidate =
            fs::path(base) /
            PathOf("kagiroku-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate.u8string() + Sep;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temporary folder");
    }
#else
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the XXXXXX in place and
    // creates the folder.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kagiroku-" + tag + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern + Sep;
#endif
}

TempFolder::~TempFolder() {
    // Drops the trailing Sep that the constructor added.
    const fs::path folder = PathOf(path_.substr(0, path_.size() - 1));
    OpenUp(folder);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (!ReadInto(path, bytes)) throw std::runtime_error("cannot open " + path);
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) { Write(path, bytes.data(), bytes.size()); }

Bytes ReadFileBytes(const std::string& path) { return ToBytes(ReadFile(path)); }

void WriteFileBytes(const std::string& path, const Bytes& bytes) { Write(path, bytes.data(), bytes.size()); }

void MakeLargeFile(const std::string& path, std::uint64_t size) {
    // Creates or truncates the file to empty, then resize_file extends it to `size` without
    // writing any data.
    WriteFile(path, "");
    fs::resize_file(PathOf(path), size);
}

bool PathExists(const std::string& path) {
    std::error_code ignored;
    // symlink_status makes a dangling link count as existing.
    return fs::exists(fs::symlink_status(PathOf(path), ignored));
}

bool IsFile(const std::string& path) {
    std::error_code ignored;
    return fs::is_regular_file(PathOf(path), ignored);
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(PathOf(path), ignored);
}

bool MakeFolder(const std::string& path) {
    std::error_code ignored;
    // Also false when the folder was already there.
    return fs::create_directory(PathOf(path), ignored);
}

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    // Errors are ignored, so a missing folder yields no names. The sort is by byte order, which
    // makes listings compare equal on every platform.
    for (fs::directory_iterator it(PathOf(folder), ignored), end; it != end; it.increment(ignored))
        names.push_back(it->path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

Snapshot TakeSnapshot(const std::string& folder) {
    Snapshot out;
    Walk(folder, "", out);
    return out;
}

Bytes PatternBytes(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    // A xorshift generator with its state fixed per seed. The +1 gives seed 0 the state 1 and not
    // a zero state, which would stay zero forever.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Each byte is taken from bits 7 to 14 of the state.
        b = static_cast<std::uint8_t>(x >> 7);
    }
    return bytes;
}

std::string PatternText(std::size_t size, std::uint32_t seed) {
    const Bytes bytes = PatternBytes(size, seed);
    return std::string(bytes.begin(), bytes.end());
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

namespace {

// Writes the low `size` bytes of value, least significant first. For example, 0x40000 with size 4
// gives 00 00 04 00.
void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string PeImage() {
    std::string image(2560, '\xCC');
    image.replace(0, 2, "MZ");
    PutLe(image, 2, 100, 2);  // bytes on the last page: not the image's size
    // The page count (one page) and the e_lfanew field at 0x3C both point at the PE header at 64.
    // Offset 6 past it holds the section count of 3, and offset 20 holds the optional header size
    // of 224.
    PutLe(image, 4, 1, 2);
    PutLe(image, 0x3C, 64, 4);
    image.replace(64, 4, std::string("PE\0\0", 4));
    PutLe(image, 64 + 6, 3, 2);
    PutLe(image, 64 + 20, 224, 2);
    PutLe(image, 64 + 24 + 56, 0x40000, 4);  // SizeOfImage
    // The section table follows the 24-byte file header and the 224-byte optional header. Each
    // entry is 40 bytes long and holds its raw size at +16 and its raw offset at +20. The third
    // entry ends at 1024 + 1536 = 2560, the image's full length.
    const std::size_t table = 64 + 24 + 224;
    const std::uint32_t raw[3][2] = {{512, 512}, {0, 0}, {1024, 1536}};
    for (std::size_t i = 0; i < 3; ++i) {
        PutLe(image, table + 40 * i + 16, raw[i][1], 4);
        PutLe(image, table + 40 * i + 20, raw[i][0], 4);
    }
    return image;
}

}  // namespace kagiroku::test
