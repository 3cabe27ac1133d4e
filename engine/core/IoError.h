// IoError: the one failure that file operations raise instead of returning.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kagiroku {

// Codes with a text of their own. On Windows an IoError carries the value of
// GetLastError(). On Linux errno is mapped onto these where the meaning matches:
//   ENOENT, ENOTDIR              -> 2   (file not found)
//   EINVAL                       -> 3   (invalid file name)
//   EMFILE, ENFILE               -> 4   (too many open files)
//   EACCES, EPERM, EROFS, EISDIR -> 5   (access denied; a folder, as on Windows)
//   ENOSPC, EDQUOT               -> 101 (disk full)
// and any other errno value travels unchanged. 100 is reading beyond the end
// of a file on both platforms.
constexpr int32_t IoFileNotFound = 2;
constexpr int32_t IoInvalidName = 3;
constexpr int32_t IoTooManyOpenFiles = 4;
constexpr int32_t IoAccessDenied = 5;
constexpr int32_t IoReadBeyondEnd = 100;
constexpr int32_t IoDiskFull = 101;
constexpr int32_t IoFileNotOpen = 103;
constexpr int32_t IoNegativeSeek = 131;  // ERROR_NEGATIVE_SEEK, used on both platforms
// A name that already exists where a file is created new.
#ifdef _WIN32
constexpr int32_t IoFileExists = 80;  // ERROR_FILE_EXISTS
#else
constexpr int32_t IoFileExists = 17;    // EEXIST
#endif
// Every fresh temporary name tried in a folder was taken by someone else as
// it was made (the IoError names the folder). No system error has this value.
constexpr int32_t IoNamesTaken = 0x20000001;
// The system's own limit on a file's size (ulimit -f, a file system's largest file).
#ifdef _WIN32
constexpr int32_t IoFileTooLarge = 223;  // ERROR_FILE_TOO_LARGE
#else
constexpr int32_t IoFileTooLarge = 27;  // EFBIG
#endif
// A name longer than the system takes (a component or the whole path).
#ifdef _WIN32
constexpr int32_t IoNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
#else
constexpr int32_t IoNameTooLong = 36;   // ENAMETOOLONG
#endif
// A file beyond what a container format holds (format 1: below 2 GiB, which
// a signed 32-bit size measures). No system error has this value.
constexpr int32_t IoFormatLimit = 0x20000002;

// What the program was doing to the file when it failed.
enum class IoOperation { Unknown, Open, Create, Read, Write, Seek, Measure, Close, Rename, Remove };

// Maps an errno value onto the codes above (Linux; identity on Windows).
int32_t IoCodeFromErrno(int err);

// A failed file operation: the system's code, the file and the operation. It
// carries no text for the user; the front ends word it.
class IoError : public std::exception {
public:
    explicit IoError(int32_t code, IoOperation operation = IoOperation::Unknown);
    // The same failure, naming the file it happened to.
    IoError(int32_t code, std::string path, IoOperation operation = IoOperation::Unknown);
    int32_t Code() const noexcept { return code_; }
    // The file the failure happened to, when the raiser knew it; "" otherwise.
    const std::string& Path() const noexcept { return path_; }
    IoOperation Operation() const noexcept { return operation_; }
    // "I/O error <code>", for logs only.
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int32_t code_;
    IoOperation operation_;
    std::string path_;
    std::string what_;
};

// Runs operation; an IoError that names no file comes out naming path, and
// one that names no operation comes out naming what (when given).
template <typename Operation>
auto NamingFile(const std::string& path, Operation operation, IoOperation what = IoOperation::Unknown)
    -> decltype(operation()) {
    try {
        return operation();
    } catch (const IoError& error) {
        const bool namesFile = !error.Path().empty() || path.empty();
        const bool namesOperation = error.Operation() != IoOperation::Unknown || what == IoOperation::Unknown;
        if (namesFile && namesOperation) throw;
        throw IoError(error.Code(), error.Path().empty() ? path : error.Path(),
                      namesOperation ? error.Operation() : what);
    }
}

}  // namespace kagiroku
