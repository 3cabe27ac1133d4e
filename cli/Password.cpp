// Password sources and the checks every password passes before it reaches the engine.
#include "cli/Password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/Terminal.h"
#include "app/Containers.h"
#include "cli/Messages.h"
#include "engine/core/IoError.h"

namespace kagiroku {
namespace cli {

namespace {

// A password file is the user's own and private, as ssh wants of a key: one
// of another user (who could change it) is refused; one that others may read
// or write gets a warning.
void CheckPasswordFile(int fd, const std::string& path) {
    struct stat info;
    if (fstat(fd, &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        throw PasswordFileIsFolder(path);
    }
    if (!S_ISREG(info.st_mode)) return;
    if (info.st_uid != geteuid()) {
        close(fd);
        throw PasswordFileOfOther(path);
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        Warn(PasswordFileOpen(path, static_cast<unsigned>(info.st_mode & 07777)));
}

// True when a byte-order mark was dropped from the line's start.
bool ReadFromFile(const std::string& path, std::string& password) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw CannotReadPasswordFile(path, IoCodeFromErrno(errno));
    CheckPasswordFile(fd, path);
    LineResult result = ReadLine(fd, password);
    int err = errno;
    close(fd);
    if (result == LineResult::Error) throw CannotReadPasswordFile(path, IoCodeFromErrno(err));
    if (result == LineResult::TooLong) throw PasswordFileLineTooLong(path);
    const bool marked = password.compare(0, 3, ByteOrderMark) == 0;
    // Erased in place: the locked room keeps the only copy.
    if (marked) password.erase(0, 3);
    if (result == LineResult::Empty || password.empty()) throw PasswordFileEmpty(path);
    return marked;
}

void ReadFromStdin(std::string& password) {
    LineResult result = ReadLine(STDIN_FILENO, password);
    if (result == LineResult::Empty || result == LineResult::Error) throw NoPassword(true);
    if (result == LineResult::TooLong) throw StdinPasswordTooLong();
}

void CheckLength(const std::string& password, bool forEncrypt, int format) {
    const PasswordRule& rule = TraitsOf(format).password;
    switch (FitPassword(password, format, forEncrypt)) {
    case PasswordFit::Fits: return;
    case PasswordFit::NotStorable:
        if (!rule.shiftJis) throw PasswordNotUtf8();
        throw PasswordNotShiftJis();
    case PasswordFit::TooLong: throw PasswordTooLong(rule.maxBytes);
    case PasswordFit::TooShort: throw PasswordTooShort(rule.minBytes);
    }
}

// Tries at the prompt for a password that meets the format's rule.
constexpr int PromptTries = 3;

// Asked twice, the password meets the format's rule before it is asked again;
// one that does not is asked for anew, with the reason, up to PromptTries times.
void ReadFromTerminal(const PasswordRequest& request, std::string& password) {
    std::string prompt = PasswordPrompt();
    for (int tries = 1;; ++tries) {
        if (!ReadSecretLine(prompt, password)) throw NoPassword(false);
        try {
            CheckLength(password, request.forEncrypt, request.format);
            break;
        } catch (const Failure& failure) {
            if (tries == PromptTries) throw;
            prompt = RetryPrompt(failure) + PasswordPrompt();
        }
    }
    if (!request.confirm) return;
    WipedBytes again;
    again.Lock(MaxLine);
    if (!ReadSecretLine(PasswordAgainPrompt(), again.bytes)) throw NoPassword(false);
    if (again.bytes != password) throw PasswordsDiffer();
}

}  // namespace

const char* const ByteOrderMark = "\xEF\xBB\xBF";

bool ReadPassword(const PasswordRequest& request, WipedBytes& password) {
    // Read straight into locked room that holds any line: the only copy the run keeps.
    password.Lock(MaxLine);
    bool marked = false;
    if (request.file)
        marked = ReadFromFile(*request.file, password.bytes);
    else if (isatty(STDIN_FILENO) || request.stdinIsData)
        ReadFromTerminal(request, password.bytes);
    else
        ReadFromStdin(password.bytes);
    CheckLength(password.bytes, request.forEncrypt, request.format);
    return marked;
}

}  // namespace cli
}  // namespace kagiroku
