// A fresh folder per test for real files, removed with everything in it.
#pragma once

#include <string>
#include <vector>

namespace kagiroku::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with its trailing separator.
    const std::string& Path() const { return path_; }
    // Full name of a file in the folder.
    std::string operator/(const std::string& name) const { return path_ + name; }
    // Writes, reads and tests files by full name (platform bytes).
    static void Write(const std::string& file, const std::string& bytes);
    static std::string Read(const std::string& file);
    static bool Exists(const std::string& file);  // a file, not a folder
    // Names in the folder (files and folders), sorted.
    std::vector<std::string> Names() const;

private:
    std::string path_;
};

// A name that exists as a file but cannot be opened for reading while the
// object lives: a socket on POSIX systems (root reads every plain file), a
// file held open without sharing on Windows.
class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    std::string path_;
    void* handle_ = nullptr;
    int socket_ = -1;
};

// The platform's folder separator.
#ifdef _WIN32
constexpr char Sep = '\\';
#else
constexpr char Sep = '/';
#endif

}  // namespace kagiroku::test
