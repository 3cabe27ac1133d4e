// IoError and the mapping of errno onto its codes.
#include "engine/core/IoError.h"

#include <cerrno>
#include <utility>

namespace kagiroku {

// Maps Linux errno values onto the shared codes so the front ends word one set. On Windows the
// value already is a GetLastError code and passes through unchanged. For example, EROFS becomes 5
// and EDQUOT becomes 101.
int32_t IoCodeFromErrno(int err) {
#ifdef _WIN32
    return err;
#else
    switch (err) {
    case ENOENT:
    case ENOTDIR: return IoFileNotFound;
    case EINVAL: return IoInvalidName;
    case EMFILE:
    case ENFILE: return IoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return IoAccessDenied;
    case ENOSPC:
    case EDQUOT: return IoDiskFull;
    default: return err;
    }
#endif
}

// what_ is built once, here, so what() can hand out a pointer that lasts as long as the error,
// without allocating inside a noexcept call.
IoError::IoError(int32_t code, IoOperation operation)
    : code_(code), operation_(operation), what_("I/O error " + std::to_string(code)) {}

IoError::IoError(int32_t code, std::string path, IoOperation operation)
    : code_(code), operation_(operation), path_(std::move(path)), what_("I/O error " + std::to_string(code)) {}

}  // namespace kagiroku
