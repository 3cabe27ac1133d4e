// IoError and the texts shown for its codes.
#include "engine/IoError.h"

#include <cerrno>
#include <utility>

namespace kagiroku {

// Each listed code has its own fixed text; any other code, including a raw errno that
// IoCodeFromErrno passes through unchanged, gets the generic I/O text with the number in
// parentheses.
std::string IoErrorText(int32_t code) {
    switch (code) {
    case IoFileNotFound: return "ﾌｧｲﾙが見つかりません";
    case IoInvalidName: return "不正なﾌｧｲﾙ名です";
    case IoTooManyOpenFiles: return "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます";
    case IoAccessDenied: return "ﾌｧｲﾙへのｱｸｾｽが拒否されました";
    case IoReadBeyondEnd: return "ﾌｧｲﾙの末尾以降を読み込みました";
    case IoDiskFull: return "ﾃﾞｨｽｸがいっぱいです";
    case IoNotNumeric: return "入力値が数値ではありません";
    default: return "I/O ｴﾗｰ (" + std::to_string(code) + ")";
    }
}

// On Windows the value is returned as given. Elsewhere related errno values fold into one code,
// for example EROFS and EISDIR both become IoAccessDenied, and unlisted values stay as they are.
int32_t IoCodeFromErrno(int err) {
#ifdef _WIN32
    return err;
#else
    switch (err) {
    case ENOENT:
    case ENOTDIR: return IoFileNotFound;
    case ENAMETOOLONG:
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

// The text is fixed from the code at construction.
IoError::IoError(int32_t code) : code_(code), text_(IoErrorText(code)) {}

IoError::IoError(int32_t code, std::string path) : code_(code), text_(IoErrorText(code)), path_(std::move(path)) {}

}  // namespace kagiroku
