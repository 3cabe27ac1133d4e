// The commands: the checks a terminal user expects before anything is
// written, then the run steps the window's run command uses as well.
#include "cli/Commands.h"

#include <sys/stat.h>

#include <iostream>

#include "archiver/Archiver.h"
#include "cli/Password.h"
#include "cli/Terminal.h"
#include "engine/Container.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"
#include "engine/TextCodec.h"
#include "ui/OutputName.h"
#include "ui/PasswordGenerator.h"
#include "ui/RunSteps.h"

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

std::string RunFailedText() { return GenericFailureText(); }

[[noreturn]] void FailResult(const std::string& path, int32_t code) {
    Fail(path + ": " + ContainerErrorText(code), ResultHint(code));
}

// Runs one engine step; a file error becomes a failure that names the step.
template <class Operation>
auto Step(const std::string& what, Operation operation) -> decltype(operation()) {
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

// The window's checks on the output name, in its order, plus the temp name.
void CheckOutputName(const std::string& source, const std::string& output, const Options& options) {
    if (ExtractFileName(output).empty() || ExtractFileExt(output).empty())
        Fail(output + ": the output name needs a file name and an extension",
             "for example " + MakeOutputName(source, options.makeExecutable));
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

// Asks for the password as the command needs it: twice on the terminal and
// at least 4 bytes long for encryption.
void AskPassword(const Options& options, bool forEncrypt, Secret& password) {
    ReadPassword({options.hasPasswordFile ? &options.passwordFile : nullptr, forEncrypt, forEncrypt}, password);
}

// The container keeps the name in CP932; a name it cannot hold is refused
// before the password is asked.
void RequireStorableName(const std::string& source) {
    std::string cp932;
    if (!ToContainerText(ExtractFileName(source), cp932))
        Fail(source + ": the name holds characters that a container cannot keep",
             "containers keep names in Shift-JIS (CP932); rename the file");
}

// Whether a stub image is built into this program (the contract with the
// stub's object library, which engine/ also relies on).
extern "C" const unsigned char* kagiroku_linked_resource(const char* name, std::size_t* size)
    __attribute__((weak));

bool HasStubImage() {
    std::size_t size = 0;
    return kagiroku_linked_resource && kagiroku_linked_resource(StubResourceName, &size) && size > 0;
}

// Checks what a run needs beyond its files before the password is asked.
void RequireTools(bool lha, bool stub) {
    if (stub && !HasStubImage())
        Fail("this kagiroku has no self-decrypting stub image built in", "encrypt without --exe");
    if (lha && !LhaAvailable())
        Fail("the LHA library cannot be loaded", "libunlha32.so belongs beside kagiroku");
}

// The word the progress bar shows for a stage of the run.
std::string StageLabel(RunStage stage) {
    switch (stage) {
    case RunStage::Enciphering: return "enciphering";
    case RunStage::Writing: return "writing";
    case RunStage::Restoring: return "restoring";
    }
    return "";
}

// The run's reports drawn on the bar; none asked for when there is no bar.
RunProgress BarProgress(ProgressBar& bar) {
    if (!bar.Active()) return {};
    return [&bar](RunStage stage, int64_t done, int64_t total) { bar.Show(StageLabel(stage), done, total); };
}

int Encrypt(const Options& options) {
    const std::string& source = options.operand;
    int64_t size = RequireFile(source);
    std::string output = options.hasOutput ? options.output : MakeOutputName(source, options.makeExecutable);
    CheckOutputName(source, output, options);
    RequireStorableName(source);
    RequireTools(options.compress, options.makeExecutable);
    if (size == 0 && !options.compress)
        Fail(source + ": " + RunFailedText(), "the file is empty; there is nothing to encrypt");

    Secret password;
    AskPassword(options, true, password);

    ProgressBar bar(size, StageLabel(RunStage::Enciphering));
    EncryptOptions run{options.makeExecutable, options.compress, options.deleteSource};
    EncryptResult result = Step("encrypting " + source, [&] {
        return RunEncryption(source, output, password.Text(), run, StubTempPath(ProgramPath()), nullptr,
                             BarProgress(bar));
    });
    bar.Remove();
    if (result.status == EncryptStatus::CompressFailed)
        Fail(source + ": compression failed", "the LHA library could not make the archive");
    if (result.status == EncryptStatus::Failed && result.size < 0) FailResult(output, result.size);
    if (result.status == EncryptStatus::Failed) Fail(output + ": " + RunFailedText());

    Note("wrote " + output + " (" + std::to_string(result.size) + " bytes)");
    if (options.deleteSource && result.sourceDeleted) Note("deleted " + source);
    if (options.deleteSource && !result.sourceDeleted) Fail(source + ": could not delete the source");
    return ExitSuccess;
}

// The probe in test mode ignores the password, so it cannot check this one.
bool IsTestModePassword(const Secret& password) {
    return password.Text() == TestModePassword;
}

void ReportExtraction(const Options& options, const DecryptResult& result) {
    if (!options.extract) return;
    if (result.extract == ExtractStatus::Extracted) Note("extracted " + result.restored);
    if (result.extract == ExtractStatus::NotRun) Warn(result.restored + " is no .lzh archive; nothing to extract");
    if (result.extract == ExtractStatus::Failed)
        Fail(result.restored + ": extraction failed",
             options.force ? "the LHA library could not extract the archive"
                           : "files that exist are kept; add --force to replace them");
}

int Decrypt(const Options& options) {
    const std::string& container = options.operand;
    int64_t size = RequireFile(container);
    RequireTools(options.extract, false);
    Secret password;
    AskPassword(options, false, password);

    std::uint8_t format = 0;
    std::string name;
    if (IsTestModePassword(password) && !options.force)
        Fail("the password \"_nyci_\" cannot be checked before decrypting",
             "add --force to decrypt anyway (a file of the stored name is replaced)");
    int32_t code = Step("reading " + container, [&] { return ProbeContainer(container, password.Text(), format, name); });
    if (code < 0) FailResult(container, code);
    const std::string target = ExtractFilePath(container) + name;
    if (!IsTestModePassword(password)) RefuseExisting(target, options.force);

    ProgressBar bar(size, StageLabel(RunStage::Restoring));
    DecryptOptions run{options.extract, options.force};
    DecryptResult result = Step("restoring from " + container, [&] {
        return RunDecryption(container, password.Text(), run, nullptr, BarProgress(bar));
    });
    bar.Remove();
    if (result.code < 0) FailResult(container, result.code);
    Note("restored " + result.restored + " (" + std::to_string(result.code) + " bytes)");
    ReportExtraction(options, result);
    return ExitSuccess;
}

int Check(const Options& options) {
    const std::string& container = options.operand;
    RequireFile(container);
    Secret password;
    AskPassword(options, false, password);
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

int Genpass(const Options& options) {
    std::uint8_t flags = 0;
    if (options.symbols) flags |= PasswordFlag::Symbols;
    if (options.digits) flags |= PasswordFlag::Digits;
    if (options.upper) flags |= PasswordFlag::Upper;
    Secret password;
    password.Text() = Step("drawing random numbers", [&] {
        return GeneratePassword(static_cast<std::uint8_t>(options.length), flags);
    });
    std::cout << password.Text() << std::endl;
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
    case Command::Genpass: return Genpass(options);
    case Command::Version: std::cout << "kagiroku " KAGIROKU_VERSION << std::endl; return ExitSuccess;
    case Command::Help: break;
    }
    return ExitSuccess;
}

}  // namespace cli
}  // namespace kagiroku
