// Files and folders for the tests: a temporary folder removed with everything in
// it, whole-file reads and writes, folder listings and snapshots, and
// deterministic pattern bytes. Names are UTF-8 on every platform, as the
// program's are.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kagiroku::test {

using Bytes = std::vector<std::uint8_t>;

// The platform's folder separator.
#ifdef _WIN32
constexpr char Sep = '\\';
#else
constexpr char Sep = '/';
#endif

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it (read-only folders too) when the object goes.
class TempFolder {
public:
    // The tag names the suite in the folder's name, to tell leftovers apart.
    explicit TempFolder(const std::string& tag = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with its trailing separator.
    const std::string& Path() const { return path_; }
    // Full name of an entry of the folder.
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Whole files by full name. The writes create or truncate; both throw
// std::runtime_error when the file cannot be opened or written.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);

// A file of `size` bytes made without writing them (sparse where the file
// system can), for the limits of large files.
void MakeLargeFile(const std::string& path, std::uint64_t size);

// Anything at the name (a link is not followed).
bool PathExists(const std::string& path);
// A plain file at the name (a link is followed).
bool IsFile(const std::string& path);
void RemoveFile(const std::string& path);
// True when it made the folder.
bool MakeFolder(const std::string& path);

// The names in a folder (files and folders, not "." and ".."), sorted; none
// when there is no such folder.
std::vector<std::string> ListFolder(const std::string& folder);

// Every file under a folder, by its name relative to the folder (subfolders
// joined with Sep), with its contents.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& folder);

// Deterministic pseudo-random bytes (the same for a size and seed on every
// platform: the golden containers hold some of them).
Bytes PatternBytes(std::size_t size, std::uint32_t seed);
std::string PatternText(std::size_t size, std::uint32_t seed);
Bytes ToBytes(const std::string& text);

// A small Windows program image: an MZ header leading to a PE header with
// three sections: raw data at 512 (512 bytes), none for the second (memory
// only), 1024 (1536 bytes). Its image ends at 2560, which only the section
// table tells (its page count and SizeOfImage say otherwise).
std::string PeImage();

}  // namespace kagiroku::test
