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
#include "engine/IoError.h"

namespace kagiroku {
namespace cli {

namespace {

// A password file is the user's own and private, as ssh wants of a key: one
// of another user (who could change it) is refused; one that others may read
// or write gets a warning.
void CheckPasswordFile(int fd, const std::string& path) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (info.st_uid != geteuid()) {
        close(fd);
        Fail("the password file " + path + " belongs to another user", "use a password file of your own");
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        Warn("the password file " + path + " can be read or written by other users (mode " + mode +
             "); make it private: chmod 600 " + path);
    }
}

void ReadFromFile(const std::string& path, std::string& password) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot read the password file " + path + ": " + IoReason(IoCodeFromErrno(errno)));
    CheckPasswordFile(fd, path);
    LineResult result = ReadLine(fd, password);
    int err = errno;
    close(fd);
    if (result == LineResult::Error)
        Fail("cannot read the password file " + path + ": " + IoReason(IoCodeFromErrno(err)));
    if (result == LineResult::TooLong) Fail("the first line of " + path + " is too long for a password");
    if (result == LineResult::Empty) password.clear();
}

void ReadFromStdin(std::string& password) {
    LineResult result = ReadLine(STDIN_FILENO, password);
    if (result == LineResult::Empty || result == LineResult::Error)
        Fail("no password given",
             "type it on a terminal, give --password-file FILE, or pipe one line into standard input");
    if (result == LineResult::TooLong) Fail("the password line on standard input is too long");
}

void ReadFromTerminal(bool confirm, std::string& password) {
    if (!ReadSecretLine("password: ", password)) Fail("no password given");
    if (!confirm) return;
    crypto::WipedBytes again;
    again.Lock(MaxLine);
    if (!ReadSecretLine("password again: ", again.bytes)) Fail("no password given");
    if (again.bytes != password) Fail("passwords didn't match");
}

void CheckLength(const std::string& password, bool forEncrypt, int format) {
    const PasswordRule rule = PasswordRuleOf(format);
    switch (FitPassword(password, format, forEncrypt)) {
    case PasswordFit::Fits: return;
    case PasswordFit::NotStorable:
        if (!rule.shiftJis) Fail("the password is not valid UTF-8 text");
        Fail("the password holds characters that a format-1 container cannot keep",
             "format 1 keeps passwords in Shift-JIS (CP932); use format 2 (the default)");
    case PasswordFit::TooLong: Fail("the password is longer than " + std::to_string(rule.maxBytes) + " bytes");
    case PasswordFit::TooShort: Fail("the password is shorter than " + std::to_string(rule.minBytes) + " bytes");
    }
}

}  // namespace

void ReadPassword(const PasswordRequest& request, crypto::WipedBytes& password) {
    // Read straight into locked room that holds any line: the only copy the run keeps.
    password.Lock(MaxLine);
    if (request.file)
        ReadFromFile(*request.file, password.bytes);
    else if (isatty(STDIN_FILENO) || request.stdinIsData)
        ReadFromTerminal(request.confirm, password.bytes);
    else
        ReadFromStdin(password.bytes);
    CheckLength(password.bytes, request.forEncrypt, request.format);
}

}  // namespace cli
}  // namespace kagiroku
