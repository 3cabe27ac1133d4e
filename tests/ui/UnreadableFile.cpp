// A file the tests cannot read: a socket on POSIX systems, a file held open
// without sharing on Windows.
#include "UnreadableFile.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "engine/text/WideText.h"

namespace kagiroku::test {

UnreadableFile::UnreadableFile(const std::string& path) : path_(path) {
#ifdef _WIN32
    // Share mode 0 makes every other open fail while the handle is held, and CREATE_NEW refuses a
    // name that already exists.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path);
    handle_ = file;
#else
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating null, which the memcpy copies with size plus one.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("name too long for a socket");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind leaves the socket's name in the file system, where opening it as a file fails.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot make " + path);
#endif
}

// The name is deleted only after the handle or socket closes.
UnreadableFile::~UnreadableFile() {
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(handle_));
    DeleteFileW(Wide(path_).c_str());
#else
    ::close(socket_);
    ::unlink(path_.c_str());
#endif
}

}  // namespace kagiroku::test
