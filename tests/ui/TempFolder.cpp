// A fresh folder per test for real files, removed with everything in it.
#include "TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "engine/WideText.h"

namespace kagiroku::test {

namespace fs = std::filesystem;

namespace {

// Names are UTF-8, as the program's are; the file system gets them whole.
fs::path PathOf(const std::string& name) { return fs::u8path(name); }

// The inverse of PathOf: it hands the path back as UTF-8 text.
std::string NameOf(const fs::path& path) { return path.u8string(); }

std::FILE* OpenFile(const std::string& name, const char* mode)
{
#ifdef _WIN32
    // Windows takes the wide call so that UTF-8 names open whole. The mode string is widened as
    // well.
    return _wfopen(Wide(name).c_str(), Wide(mode).c_str());
#else
    // On other systems the UTF-8 bytes go to fopen unchanged.
    return std::fopen(name.c_str(), mode);
#endif
}

}  // namespace

TempFolder::TempFolder()
{
    std::random_device seed;
    // Each attempt draws a new random suffix. create_directory returns false when the name already
    // exists, so a clash simply tries again, and 100 clashes in a row throw.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("kagiroku-ui-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            // Keeping a trailing separator lets operator/ join a name by plain appending.
            path_ = NameOf(candidate) + Sep;
            return;
        }
    }
    throw std::runtime_error("no temp folder");
}

TempFolder::~TempFolder()
{
    // Errors are swallowed so the destructor cannot throw. Anything that cannot be removed stays
    // behind.
    std::error_code ignored;
    fs::remove_all(PathOf(path_), ignored);
}

void TempFolder::Write(const std::string& file, const std::string& bytes)
{
    std::FILE* f = OpenFile(file, "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + file);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string TempFolder::Read(const std::string& file)
{
    std::FILE* f = OpenFile(file, "rb");
    if (f == nullptr) throw std::runtime_error("cannot read " + file);
    std::string bytes;
    char buffer[4096];
    // Reads in 4096-byte chunks until fread returns 0, which happens at end of file or on an
    // error.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
}

bool TempFolder::Exists(const std::string& file)
{
    std::error_code error;
    // The non-throwing overload returns false both for a missing name and for a folder.
    return fs::is_regular_file(PathOf(file), error);
}

std::vector<std::string> TempFolder::Names() const
{
    std::vector<std::string> names;
    // directory_iterator gives no set order, so the names are sorted to make comparisons stable.
    for (const auto& entry : fs::directory_iterator(PathOf(path_)))
        names.push_back(NameOf(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

UnreadableFile::UnreadableFile(const std::string& path) : path_(path)
{
#ifdef _WIN32
    // Share mode 0 makes the handle exclusive, so any other open fails while it is held.
    // CREATE_NEW fails if the name already exists.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path);
    handle_ = file;
#else
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the name plus its terminating zero, hence the test with >=.
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("name too long for a socket");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates a socket entry at the path. The name exists, but it cannot be opened as a
    // plain file.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot make " + path);
#endif
}

UnreadableFile::~UnreadableFile()
{
#ifdef _WIN32
    // The handle is cast back from the void* the header stores. It is closed before the delete,
    // since the file cannot be deleted while it is held without sharing.
    CloseHandle(static_cast<HANDLE>(handle_));
    DeleteFileW(Wide(path_).c_str());
#else
    ::close(socket_);
    ::unlink(path_.c_str());
#endif
}

}  // namespace kagiroku::test
