// Password sources and the checks every password passes before it reaches the engine.
#include "cli/Password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/Terminal.h"
#include "app/Containers.h"
#include "cli/Messages.h"
#include "engine/IoError.h"

namespace kagiroku {
namespace cli {

namespace {

void ReadFromFile(const std::string& path, std::string& password) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot read the password file " + path + ": " + IoReason(IoCodeFromErrno(errno)));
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
