// Scratch folders and whole-file helpers for the engine tests (POSIX and Win32).
#include "TestFiles.h"

#include <cstdio>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "engine/WideText.h"
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kagiroku {
namespace test {

namespace {

std::vector<std::string> ListNames(const std::string& dir) {
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(Wide(dir + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = NarrowZ(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
#else
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
#endif
    return names;
}

bool IsDirectory(const std::string& path) {
#ifdef _WIN32
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

void RemoveTree(const std::string& dir) {
    for (const auto& name : ListNames(dir)) {
        const std::string path = dir + name;
        if (IsDirectory(path)) {
#ifdef _WIN32
            RemoveTree(path + "\\");
#else
            RemoveTree(path + "/");
#endif
        } else {
#ifdef _WIN32
            DeleteFileW(Wide(path).c_str());
#else
            std::remove(path.c_str());
#endif
        }
    }
#ifdef _WIN32
    RemoveDirectoryW(Wide(dir).c_str());
#else
    rmdir(dir.c_str());
#endif
}

}  // namespace

TempDir::TempDir() {
#ifdef _WIN32
    wchar_t wideBase[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, wideBase);
    const std::string base = NarrowZ(wideBase);
    static unsigned counter = 0;
    for (;;) {
        path_ = base + "kgr" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++counter);
        if (CreateDirectoryW(Wide(path_).c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("no temp folder");
    }
    path_ += "\\";
#else
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kagiroku-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("no temp folder");
    path_ = pattern + "/";
#endif
}

TempDir::~TempDir() { RemoveTree(path_); }

namespace {

// Names are UTF-8, as the program's are.
FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = OpenFile(path, "wb");
    if (f == nullptr) throw std::runtime_error("cannot create " + path);
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFileBytes(const std::string& path) {
    FILE* f = OpenFile(path, "rb");
    if (f == nullptr) throw std::runtime_error("cannot open " + path);
    Bytes bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

bool PathExists(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
#endif
}

void RemoveFile(const std::string& path) {
#ifdef _WIN32
    DeleteFileW(Wide(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

std::map<std::string, Bytes> Snapshot(const TempDir& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& name : ListNames(dir.Path())) files[name] = ReadFileBytes(dir / name);
    return files;
}

Bytes PatternBytes(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 7);
    }
    return bytes;
}

Bytes FromString(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace test
}  // namespace kagiroku
