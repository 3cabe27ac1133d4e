// encrypt, decrypt, check and info: the checks a terminal user expects before
// anything is written, then the engine's steps in the run command's order.
#include "cli/Commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/Password.h"
#include "cli/Terminal.h"
#include "engine/Container.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"

namespace kagiroku {
namespace cli {

namespace {

std::string IoHint(int32_t code) {
    switch (code) {
    case IoFileNotFound: return "no such file or folder";
    case IoInvalidName: return "invalid file name";
    case IoAccessDenied: return "permission denied";
    case IoReadBeyondEnd: return "the file is too short or truncated: not a container";
    case IoNegativeSeek: return "the file is empty or too short: not a container";
    case IoDiskFull: return "the disk is full";
    case IoFileTooLarge: return "files of 2 GiB or more are not supported";
    default: return "";
    }
}

std::string ResultHint(int32_t code) {
    switch (code) {
    case FileNameError: return "the stored file name is missing or unsafe to restore";
    case PasswordError: return "wrong password";
    case SizeError: return "not a container: an .exe whose last two bytes are no stub size";
    case NotContainer: return "not a container";
    case TextEncodingError: return "a name or password holds characters that Shift-JIS (CP932) cannot keep";
    case SameFileError: return "the output would replace one of the run's own inputs";
    default: return "";
    }
}

// "失敗です！", the text of every code without one of its own.
std::string RunFailedText() {
    return ContainerErrorText(SameFileError - 1);
}

[[noreturn]] void FailResult(const std::string& path, int32_t code) {
    Fail(path + ": " + ContainerErrorText(code), ResultHint(code));
}

// Runs one engine step; a file error becomes a failure that names the step.
template <class Operation>
int32_t Step(const std::string& what, Operation operation) {
    try {
        return operation();
    } catch (const IoError& error) {
        Fail(what + ": " + error.what(), IoHint(error.Code()));
    }
}

bool Exists(const std::string& path, struct stat& info) {
    return lstat(path.c_str(), &info) == 0;
}

// The operand must be an existing regular file; returns its size.
int64_t RequireFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) Fail(path + ": no such file");
    if (S_ISDIR(info.st_mode)) Fail(path + ": is a folder");
    if (!S_ISREG(info.st_mode)) Fail(path + ": not a regular file");
    return info.st_size;
}

void RefuseExisting(const std::string& path, bool force) {
    struct stat info;
    if (!Exists(path, info)) return;
    if (S_ISDIR(info.st_mode)) Fail(path + ": is a folder");
    if (!force) Fail(path + ": file exists", "add --force to replace it");
}

// Length of the UTF-8 character that starts with lead (1 for any other byte).
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The output-name rule on POSIX names: ".exe" for an executable container;
// otherwise the first character after the dot becomes "&" (a.txt -> a.&xt),
// a whole UTF-8 character so that the name stays valid text, and a short
// or missing extension becomes ".&".
std::string SuggestOutputName(const std::string& source, bool makeExecutable) {
    if (ExtractFileName(source).empty()) return "";
    std::string ext = ExtractFileExt(source);
    if (makeExecutable) return ChangeFileExt(source, ".exe");
    if (ext.size() < 3) return ChangeFileExt(source, ".&");
    std::size_t skip = Utf8Length(static_cast<unsigned char>(ext[1]));
    std::string rest = skip + 1 < ext.size() ? ext.substr(1 + skip) : "";
    return ChangeFileExt(source, rest.empty() ? ".&" : ".&" + rest);
}

// The window's checks on the output name, in its order, plus the temp name.
void CheckOutputName(const std::string& source, const std::string& output, const Options& options) {
    if (ExtractFileName(output).empty() || ExtractFileExt(output).empty())
        Fail(output + ": the output name needs a file name and an extension",
             "for example " + SuggestOutputName(source, options.makeExecutable));
    bool exe = IsExecutableContainerName(output);
    if (options.makeExecutable && !exe) Fail(output + ": with --exe the output name must end in .exe");
    if (!options.makeExecutable && exe)
        Fail(output + ": a container named .exe is read as a self-decrypting program",
             "add --exe, or choose another extension");
    if (SameExtension(ExtractFileExt(output), ".~@@"))
        Fail(output + ": .~@@ is the extension of the temp files", "choose another extension");
    if (SameFile(source, output)) Fail(output + ": the output is the source itself", "choose another name with -o");
    RefuseExisting(output, options.force);
}

void DeleteTemp(const std::string& path) {
    if (std::remove(path.c_str()) != 0) Warn("could not delete the temp file " + path);
}

int Encrypt(const Options& options) {
    const std::string& source = options.operand;
    int64_t size = RequireFile(source);
    std::string output = options.hasOutput ? options.output : SuggestOutputName(source, options.makeExecutable);
    CheckOutputName(source, output, options);

    Secret password;
    ReadPassword({options.hasPasswordFile ? &options.passwordFile : nullptr, true, true}, password);

    ProgressBar bar(size);
    std::string bodyTemp = BodyTempPath(output);
    int32_t n = Step("enciphering " + source, [&] {
        return EncryptBody(source, bodyTemp, password.Text(), bar.Step("enciphering"));
    });
    if (n == 0) Fail(source + ": " + RunFailedText(), "the file is empty; there is nothing to encrypt");
    if (n < 0) FailResult(source, n);

    std::string stubTemp;
    if (options.makeExecutable) {
        stubTemp = StubTempPath(ProgramPath());
        n = Step("writing " + stubTemp, [&] { return ExtractResourceToFile(stubTemp, StubResourceName); });
        if (n <= 0)
            Fail("this kagiroku has no self-decrypting stub image built in", "encrypt without --exe");
    }
    n = Step("writing " + output, [&] {
        return WriteContainer(stubTemp, bodyTemp, output, source, password.Text(), bar.Step("writing"));
    });
    if (n < 0) FailResult(output, n);
    if (n == 0) Fail(output + ": " + RunFailedText(), "the stub image is empty");

    bar.Clear();
    DeleteTemp(bodyTemp);
    if (!stubTemp.empty()) DeleteTemp(stubTemp);
    Note("wrote " + output + " (" + std::to_string(n) + " bytes)");
    return ExitSuccess;
}

Secret& AskPassword(const Options& options, Secret& password) {
    ReadPassword({options.hasPasswordFile ? &options.passwordFile : nullptr, false, false}, password);
    return password;
}

// The probe in test mode ignores the password, so it cannot check this one.
bool IsTestModePassword(const Secret& password) {
    return password.Text() == TestModePassword;
}

int Decrypt(const Options& options) {
    const std::string& container = options.operand;
    int64_t size = RequireFile(container);
    Secret password;
    AskPassword(options, password);

    std::uint8_t format = 0;
    std::string name;
    if (IsTestModePassword(password) && !options.force)
        Fail("the password \"_nyci_\" cannot be checked before decrypting",
             "add --force to decrypt anyway (a file of the stored name is replaced)");
    int32_t code = Step("reading " + container, [&] { return ProbeContainer(container, password.Text(), format, name); });
    if (code < 0) FailResult(container, code);
    if (!IsTestModePassword(password)) RefuseExisting(ExtractFilePath(container) + name, options.force);

    ProgressBar bar(size);
    std::string restored;
    code = Step("restoring from " + container, [&] {
        return DecryptContainer(container, password.Text(), format, restored, bar.Step("restoring"));
    });
    bar.Clear();
    if (code < 0) FailResult(container, code);
    Note("restored " + restored + " (" + std::to_string(code) + " bytes)");
    return ExitSuccess;
}

int Check(const Options& options) {
    const std::string& container = options.operand;
    RequireFile(container);
    Secret password;
    AskPassword(options, password);
    if (IsTestModePassword(password)) Fail("the password \"_nyci_\" cannot be checked without decrypting");

    std::uint8_t format = 0;
    std::string name;
    int32_t code = Step("reading " + container, [&] { return ProbeContainer(container, password.Text(), format, name); });
    if (code < 0) FailResult(container, code);
    std::cout << "name: " << name << "\nsize: " << code << std::endl;
    return ExitSuccess;
}

int Info(const Options& options) {
    const std::string& container = options.operand;
    RequireFile(container);
    std::uint8_t format = 0;
    std::string name;
    int32_t code = Step("reading " + container, [&] { return ProbeContainer(container, TestModePassword, format, name); });
    if (code < 0) FailResult(container, code);
    std::cout << (code == 1 ? "executable container" : "plain container") << std::endl;
    return ExitSuccess;
}

}  // namespace

int RunCommand(const Options& options) {
    if (options.help || options.command == Command::Help) {
        std::cout << HelpText(options.command);
        return ExitSuccess;
    }
    switch (options.command) {
    case Command::Encrypt: return Encrypt(options);
    case Command::Decrypt: return Decrypt(options);
    case Command::Check: return Check(options);
    case Command::Info: return Info(options);
    case Command::Version: std::cout << "kagiroku " KAGIROKU_VERSION << std::endl; return ExitSuccess;
    case Command::Help: break;
    }
    return ExitSuccess;
}

}  // namespace cli
}  // namespace kagiroku
