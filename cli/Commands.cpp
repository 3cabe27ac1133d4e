// The commands: the checks a terminal user expects before anything is
// written, then the run steps the window's run command uses as well.
#include "cli/Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <iostream>

#include "app/Containers.h"
#include "app/OutputName.h"
#include "app/PasswordGenerator.h"
#include "archiver/Archiver.h"
#include "cli/Messages.h"
#include "cli/Password.h"
#include "cli/Streams.h"
#include "cli/Terminal.h"
#include "engine/Crypto.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"

namespace kagiroku {
namespace cli {

namespace {

// Ends the command with what the outcome says, unless it is a success. A
// file failure that came with a signal (a pipe that closed) is the signal's
// end; what went to standard output before it stays with its reader.
void Require(const Outcome& outcome, const std::string& subject, bool toStdout = false) {
    if (outcome.Ok()) return;
    if (outcome.status == Status::Cancelled || (outcome.status == Status::IoFailure && Interrupted()))
        throw Failure{toStdout ? "interrupted" : "interrupted; nothing was written", "", ExitInterrupted};
    throw Explain(outcome, subject);
}

// Runs one engine step; a file error becomes a failure that names the step.
template <class Operation>
auto Step(const std::string& what, Operation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const IoError& error) {
        // A write that failed because a signal came (SIGPIPE) is the signal's end.
        if (Interrupted()) throw Cancelled();
        throw ExplainIo({error.Code(), error.Path(), error.Operation()}, what);
    }
}

bool Exists(const std::string& path, struct stat& info) { return lstat(path.c_str(), &info) == 0; }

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
    // A device is written into as a stream (format 2) or not at all; it is
    // never replaced by a file.
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        Fail(path + ": is a device, not a file", "format 2 writes into a character device such as /dev/null");
    if (!force) Fail(path + ": file exists", "add --force to replace it");
}

// A character device given as the output (/dev/null, /dev/stdout) is
// written into as standard output is, never replaced.
bool IsCharacterDevice(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The descriptor a stream goes to: standard output for "-", the device
// otherwise (opened for writing, never created or truncated).
class StreamOutput {
public:
    explicit StreamOutput(const std::string& output) {
        if (output == "-") return;
        fd_ = open(output.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) Fail("opening " + output + ": " + IoReason(IoCodeFromErrno(errno)));
    }
    ~StreamOutput() {
        if (fd_ != STDOUT_FILENO) close(fd_);
    }
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_ = STDOUT_FILENO;
};

bool IsStreamOutput(const Options& options) {
    return options.hasOutput && (options.output == "-" || IsCharacterDevice(options.output));
}

// The window's checks on the output name, in its order, plus the temp name.
void CheckOutputName(const std::string& source, const std::string& output, const Options& options) {
    if (ExtractFileName(output).empty() || ExtractFileExt(output).empty())
        Fail(output + ": the output name needs a file name and an extension",
             "for example " + MakeOutputName(source, options.makeExecutable));
    bool exe = IsExecutableName(output);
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
// at least 4 bytes long for encryption; counted as the format counts it.
void AskPassword(const Options& options, bool forEncrypt, int format, bool stdinIsData, crypto::WipedBytes& password) {
    ReadPassword(
        {options.hasPasswordFile ? &options.passwordFile : nullptr, forEncrypt, forEncrypt, format, stdinIsData},
        password);
}

// The name a run stores: --name, or the source's own; refused before the
// password is asked when the format cannot keep it or a reader would refuse
// it.
std::string RequireStorableName(const std::string& source, int format, const Options& options) {
    const bool given = options.hasName;
    const std::string name = given ? options.name : ExtractFileName(source);
    const std::string what = given ? "--name " + name : source;
    if (!NameFits(name, format)) {
        if (PasswordRuleOf(format).shiftJis)
            Fail(what + ": the name holds characters that a format-1 container cannot keep",
                 "format 1 keeps names in Shift-JIS (CP932); use format 2 (the default), or rename the file");
        if (given) FailUsage("--name: the name is not valid UTF-8", "give the name to store in UTF-8");
        Fail(what + ": the name is not valid UTF-8", "give the name to store with --name, or rename the file");
    }
    const NameFault fault = StoredNameFault(name, format);
    if (fault == NameFault::None) return name;
    Fail(what + ": " + NameFaultText(fault) + "; no reader would restore it under that name",
         given ? "give another name with --name" : "give the name to store with --name, or rename the file");
}

// A cost that is cheap to attack, or too dear for the self-decrypting program.
void CheckKdfCost(const Options& options, bool executable) {
    if (options.format != SealedFormat) return;
    if (executable && options.kdfCost > MaxExecutableKdfCost())
        Fail("--kdf-cost " + std::to_string(options.kdfCost) + ": a self-decrypting program asks at most 2^" +
                 std::to_string(MaxExecutableKdfCost()) + " (512 MiB) of Windows",
             "a 32-bit Windows may not find 1 GiB in one piece; use --kdf-cost 19 or less, or leave out -x");
    if (options.kdfCost >= WarnKdfCost()) return;
    // One guess at this cost, timed here: what a guesser gets from one core.
    const double seconds = GuessSeconds(options.kdfCost);
    const long perSecond = seconds > 0 ? static_cast<long>(1 / seconds) : 0;
    Warn("--kdf-cost " + std::to_string(options.kdfCost) + " is cheap to attack: about " + std::to_string(perSecond) +
         " password guesses a second on one core of this computer (the default, " + std::to_string(DefaultKdfCost()) +
         ", allows about " + std::to_string(perSecond >> (DefaultKdfCost() - options.kdfCost)) + ")");
}

// Checks what a run needs beyond its files before the password is asked.
void RequireTools(bool lha, bool stub) {
    if (stub && !StubImageAvailable())
        Fail("this kagiroku has no self-decrypting stub image built in", "encrypt without --exe");
    if (lha && !LhaAvailable())
        Fail("the LHA library cannot be loaded",
             "kagiroku looks for libunlha32.so beside itself, then in ../lib/kagiroku (see FILES in kagiroku(1))");
}

// --delete-source removes a name, not the data, when the source is a link or
// has other names: refuse it before anything is written.
void RequireDeletableSource(const std::string& source) {
    struct stat info;
    if (lstat(source.c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode))
        Fail(source + ": --delete-source on a symbolic link would delete the link and keep the file",
             "give the file itself");
    if (info.st_nlink > 1)
        Fail(source + ": --delete-source on a file with other hard links would keep its data under the other names",
             "remove the other links first, or encrypt without --delete-source");
}

// The word the progress bar shows for a stage of the run.
std::string StageLabel(RunStage stage) {
    switch (stage) {
    case RunStage::Enciphering: return "enciphering";
    case RunStage::Compressing: return "compressing";
    case RunStage::Extracting: return "extracting";
    case RunStage::Restoring: return "restoring";
    }
    return "";
}

// The run's reports: drawn on the bar when there is one, and the point where
// an interrupt stops the run (the engine then removes what it was writing).
RunProgress BarProgress(ProgressBar& bar) {
    return [&bar](RunStage stage, int64_t done, int64_t total) {
        if (Interrupted()) throw Cancelled();
        bar.Show(StageLabel(stage), done, total);
    };
}

RunProgress StreamProgress() {
    return [](RunStage, int64_t, int64_t) {
        if (Interrupted()) throw Cancelled();
    };
}

int EncryptFromStdin(const Options& options) {
    if (!FormatStreams(options.format)) Fail("format 1 cannot read standard input", "use format 2 (the default)");
    if (!options.hasName)
        FailUsage("reading standard input needs --name NAME, the name to store", "see 'kagiroku encrypt --help'");
    if (options.compress || options.deleteSource || options.makeExecutable)
        Fail("-z, -x and --delete-source need a source file, not standard input");
    RequireStorableName("", SealedFormat, options);
    CheckKdfCost(options, false);
    const bool toStdout = IsStreamOutput(options);
    if (!options.hasOutput) FailUsage("reading standard input needs -o OUT or -o -", "see 'kagiroku encrypt --help'");
    if (!toStdout) RefuseExisting(options.output, options.force);
    EncryptRequest request;
    AskPassword(options, true, options.format, true, request.password);
    FdSource in(STDIN_FILENO);
    const StreamOutput device(toStdout ? options.output : "-");
    FdSink out(device.Fd());
    request.input = &in;
    request.sink = toStdout ? &out : nullptr;
    request.output = toStdout ? std::string() : options.output;
    request.storedName = options.name;
    request.format = options.format;
    request.kdfCost = options.kdfCost;
    request.replace = options.force;
    const Outcome outcome = Encrypt(request, StreamProgress());
    Require(outcome, options.output == "-" ? "standard output" : options.output, toStdout);
    if (!toStdout) Note("wrote " + options.output + " (" + std::to_string(outcome.size) + " bytes)");
    return ExitSuccess;
}

// A source file sealed to standard output.
int EncryptToStdout(const Options& options) {
    const std::string& source = options.operand;
    if (!FormatStreams(options.format))
        Fail("format 1 cannot be written to standard output", "use format 2 (the default)");
    if (options.compress || options.deleteSource || options.makeExecutable)
        Fail("-z, -x and --delete-source need an output file, not standard output");
    RequireFile(source);
    const std::string name = RequireStorableName(source, options.format, options);
    CheckKdfCost(options, false);
    EncryptRequest request;
    AskPassword(options, true, options.format, false, request.password);
    const StreamOutput device(options.output);
    FdSink out(device.Fd());
    request.source = source;
    request.sink = &out;
    request.storedName = name;
    request.format = options.format;
    request.kdfCost = options.kdfCost;
    Require(Encrypt(request, StreamProgress()), source, true);
    return ExitSuccess;
}
int Encrypt(const Options& options) {
    const std::string& source = options.operand;
    if (source == "-") return EncryptFromStdin(options);
    if (IsStreamOutput(options)) return EncryptToStdout(options);
    if (options.hasName && !StoresChosenName(options.format))
        Fail("format 1 stores the source's own name; --name needs format 2");
    int64_t size = RequireFile(source);
    std::string output = options.hasOutput ? options.output : MakeOutputName(source, options.makeExecutable);
    CheckOutputName(source, output, options);
    const std::string storedName = RequireStorableName(source, options.format, options);
    CheckKdfCost(options, options.makeExecutable);
    RequireTools(options.compress, options.makeExecutable);
    if (options.deleteSource) RequireDeletableSource(source);

    EncryptRequest request;
    AskPassword(options, true, options.format, false, request.password);
    request.source = source;
    request.output = output;
    request.format = options.format;
    request.kdfCost = options.kdfCost;
    request.executable = options.makeExecutable;
    request.compress = options.compress;
    request.deleteSource = options.deleteSource;
    request.replace = options.force;
    if (options.hasName) request.storedName = storedName;

    ProgressBar bar(size, StageLabel(RunStage::Enciphering));
    const Outcome result = Encrypt(request, BarProgress(bar));
    bar.Remove();
    const bool aboutSource = result.status == Status::CompressFailed || result.status == Status::EmptySource;
    Require(result, aboutSource ? source : output);

    Note("wrote " + output + " (" + std::to_string(result.size) + " bytes)");
    if (options.deleteSource && result.sourceDeleted) Note("deleted " + source);
    // A source that is no longer the file that was read stays: the container holds only what was read.
    if (result.sourceKept == SourceKept::Replaced)
        Warn(source + " was kept: its name now leads to another file than the one encrypted");
    if (result.sourceKept == SourceKept::Changed)
        Warn(source + " was kept: it was written to while it was encrypted, so the container may not hold all of it");
    if (result.sourceKept == SourceKept::NotDeleted) Fail(source + ": could not delete the source");
    return ExitSuccess;
}

void ReportExtraction(const Options& options, const Outcome& result) {
    if (!options.extract) return;
    if (result.extract == ExtractStatus::Extracted) Note("extracted " + result.output);
    if (result.extract == ExtractStatus::NotRun) Warn(result.output + " is no .lzh archive; nothing to extract");
    if (result.extract == ExtractStatus::Failed && result.lha.outcome == LhaOutcome::SkippedUnsafe) {
        std::string inputs;
        for (const std::string& input : result.inputs)
            inputs += (inputs.empty() ? "" : ", ") + input;
        Fail(result.output + ": extraction failed",
             "members with unsafe names, or that would replace the archive or an input of this run (" + inputs +
                 "), were skipped, with --force too; the others were extracted");
    }
    if (result.extract == ExtractStatus::Failed)
        Fail(result.output + ": extraction failed", LhaFailureHint(result.lha, true));
    if (result.extract == ExtractStatus::Cancelled)
        throw Failure{"interrupted while extracting; " + result.output + " is kept, whole",
                      "members extracted before are whole; what was written of the one at hand was removed",
                      ExitInterrupted};
}

// A format-2 container to standard output or to a path of the user's.
int DecryptToOutput(const Options& options, int format) {
    const std::string& container = options.operand;
    const bool fromStdin = container == "-";
    const bool toStdout = IsStreamOutput(options);
    if (options.extract) Fail("--extract needs the restored file beside the container; leave out -o");
    if (!toStdout) RefuseExisting(options.output, options.force);
    DecryptRequest request;
    AskPassword(options, false, format, fromStdin, request.password);
    FdSource in(STDIN_FILENO);
    const StreamOutput device(toStdout ? options.output : "-");
    FdSink out(device.Fd());
    request.container = fromStdin ? std::string() : container;
    request.format = format;
    request.input = fromStdin ? &in : nullptr;
    request.sink = toStdout ? &out : nullptr;
    request.output = toStdout ? std::string() : options.output;
    request.replace = options.force;
    const Outcome outcome = Decrypt(request, StreamProgress());
    Require(outcome, fromStdin ? "standard input" : container, toStdout);
    if (!toStdout) Note("restored " + options.output + " (" + std::to_string(outcome.size) + " bytes)");
    return ExitSuccess;
}

// What the operand is; a file that is no container ends the command.
ContainerInfo RequireContainer(const std::string& container) {
    const int64_t size = RequireFile(container);
    const ContainerInfo info = Step("reading " + container, [&] { return Inspect(container); });
    if (!info.IsContainer()) {
        // An empty file, or one too short for any container, is none, said
        // before any password is asked.
        if (info.status == Status::NotContainer && size == 0)
            Fail(container + ": not a container", "the file is empty");
        if (info.status == Status::NotContainer && info.outOfRange)
            Fail(container + ": not a container", "the file is too short to be a container of either format");
        Outcome outcome;
        outcome.status = info.status;
        Require(outcome, container);
    }
    return info;
}

int Decrypt(const Options& options) {
    const std::string& container = options.operand;
    if (container == "-" && !options.hasOutput)
        FailUsage("reading standard input needs -o PATH or -o -", "see 'kagiroku decrypt --help'");
    const int format = container == "-" ? SealedFormat : RequireContainer(container).format;
    if (options.hasOutput && FormatStreams(format)) return DecryptToOutput(options, format);
    if (options.hasOutput)
        Fail(container + ": a format-1 container restores beside itself under its stored name; leave out -o");
    int64_t size = RequireFile(container);
    RequireTools(options.extract, false);
    DecryptRequest request;
    AskPassword(options, false, format, false, request.password);
    request.container = container;
    request.format = format;
    request.replace = options.force;
    request.extract = options.extract;
    request.replaceExtracted = options.force;
    if (options.hasPasswordFile) request.otherInputs.push_back(options.passwordFile);

    ProgressBar bar(size, StageLabel(RunStage::Restoring));
    const Outcome result = Decrypt(request, BarProgress(bar));
    bar.Remove();
    Require(result, container);
    Note("restored " + result.output + " (" + std::to_string(result.size) + " bytes)");
    ReportExtraction(options, result);
    return ExitSuccess;
}

int Check(const Options& options) {
    const std::string& container = options.operand;
    int64_t size = RequireFile(container);
    const ContainerInfo info = RequireContainer(container);
    CheckRequest request;
    AskPassword(options, false, info.format, false, request.password);
    request.container = container;
    request.format = info.format;
    ProgressBar bar(size, "checking");
    const Outcome result = Check(request, BarProgress(bar));
    bar.Remove();
    Require(result, container);
    std::cout << "name: " << Printable(result.storedName) << "\nsize: " << result.size << std::endl;
    if (!CheckVerifiesData(result.format)) Note(Format1CheckNote);
    return ExitSuccess;
}

int Info(const Options& options) {
    const std::string& container = options.operand;
    const ContainerInfo info = RequireContainer(container);
    const char* variant = info.executable ? "executable container" : "plain container";
    if (CheckVerifiesData(info.format)) {
        std::cout << "format: 2 (scrypt, AES-256-GCM)\n";
        std::cout << "variant: " << variant << "\n";
        if (info.status != Status::Success) {
            std::cout << std::flush;
            // info restores nothing: what a run would add about its output does not apply.
            Failure failure = Explain(info.refusal, container);
            if (failure.status == ExitDamaged) failure.hint.clear();
            throw failure;
        }
        std::cout << "kdf: scrypt N=2^" << info.kdfCost << " r=" << info.kdfR << " p=" << info.kdfP << "\n";
        std::cout << "name: hidden until the password is given\n";
        if (info.storedSize >= 0) std::cout << "size: " << info.storedSize << "\n";
        std::cout << std::flush;
        return ExitSuccess;
    }
    std::cout << "format: 1 (not secure: obscures only, nothing authenticated)\n";
    std::cout << "variant: " << variant << std::endl;
    return ExitSuccess;
}

int Genpass(const Options& options) {
    std::uint8_t flags = 0;
    if (options.symbols) flags |= SymbolsFlag;
    if (options.digits) flags |= DigitsFlag;
    if (options.upper) flags |= UpperCaseFlag;
    crypto::WipedBytes password;
    password.bytes = Step("drawing random numbers",
                          [&] { return GeneratePassword(static_cast<std::uint8_t>(options.length), flags); });
    std::cout << password.bytes << std::endl;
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
