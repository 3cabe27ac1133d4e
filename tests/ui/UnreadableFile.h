// A file the tests cannot read, to see how the workflow meets one.
#pragma once

#include <string>

namespace kagiroku::test {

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

}  // namespace kagiroku::test
