// The commands: the checks a terminal user expects before anything is
// written, then the run through the container service the window uses too.
#include "cli/Commands.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fstream>
#include <map>
#include <vector>

#include "app/Containers.h"
#include "app/OutputName.h"
#include "app/PasswordGenerator.h"
#include "archiver/Archiver.h"
#include "cli/Messages.h"
#include "cli/Password.h"
#include "cli/Streams.h"
#include "cli/Terminal.h"
#include "engine/core/SecretMemory.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"

namespace kagiroku {
namespace cli {

namespace {

// Ends the command with what the outcome says, unless it is a success. A
// file failure that came with a signal (a pipe that closed) is the signal's
// end; what went to standard output before it stays with its reader.
void Require(const Outcome& outcome, const std::string& subject, bool toStdout = false) {
    if (outcome.Ok()) return;
    if (outcome.status == Status::Cancelled || (outcome.status == Status::IoFailure && Interrupted()))
        throw InterruptedRun(toStdout);
    throw Explain(outcome, subject);
}

// Runs one engine step; a file error becomes a failure that names the file
// (subject, when the error names none).
template <class Operation>
auto Step(const std::string& subject, Operation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (const IoError& error) {
        // A write that failed because a signal came (SIGPIPE) is the signal's end.
        StopIfInterrupted();
        throw ExplainIo({error.Code(), error.Path(), error.Operation()}, subject);
    }
}

bool Exists(const std::string& path, struct stat& info) { return lstat(path.c_str(), &info) == 0; }

// A folder given as a source: tar makes one file of it, which goes in
// through standard input under a name of its own.
[[noreturn]] void RefuseFolderSource(const std::string& path) {
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string name = ExtractFileName(folder);
    if (name.empty() || name == "." || name == "..") name = FolderPlaceholder();
    throw SourceIsFolder(path, name + ".tar", MakeOutputName(name + ".tar", false));
}

// A name the system could not look at: missing, or another cause told as it is.
[[noreturn]] void RefuseLookup(const std::string& path, int err, bool folder = false) {
    if (err == ENOENT || err == ENOTDIR) {
        if (folder) throw NoSuchFolder(path);
        throw NoSuchFile(path);
    }
    throw CannotOpen(path, IoCodeFromErrno(err));
}

// The names in a folder ("" : the current one), each with its file number.
std::map<std::string, ino_t> NamesIn(const std::string& folder) {
    std::map<std::string, ino_t> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        names[entry->d_name] = entry->d_ino;
    closedir(dir);
    return names;
}

// A name the shell cut at an unquoted "&" ("notes.&xt" typed bare reaches us
// as "notes."): the first file of its folder whose name is the given one's
// followed by "&...", or "".
std::string CutAtAmpersand(const std::string& path) {
    const std::string name = ExtractFileName(path);
    if (name.empty()) return std::string();
    const std::string folder = ExtractFilePath(path);
    for (const auto& entry : NamesIn(folder))
        if (entry.first.compare(0, name.size() + 1, name + "&") == 0) return folder + entry.first;
    return std::string();
}

// The operand must be an existing regular file; returns its size.
int64_t RequireFile(const std::string& path, bool source = false) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        const int err = errno;
        if (err == ENOENT) throw NoSuchFile(path, CutAtAmpersand(path));
        RefuseLookup(path, err);
    }
    if (S_ISDIR(info.st_mode)) {
        if (source) RefuseFolderSource(path);
        throw IsFolder(path);
    }
    if (!S_ISREG(info.st_mode)) throw NotRegularFile(path);
    return info.st_size;
}

// The folder a file of that path goes into must exist and take new files.
void RequireWritableFolder(const std::string& path, bool decrypting) {
    std::string folder = ExtractFilePath(path);
    if (folder.empty()) folder = ".";
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) RefuseLookup(folder, errno, true);
    if (!S_ISDIR(info.st_mode)) throw NoSuchFolder(folder);
    if (access(folder.c_str(), W_OK | X_OK) != 0) throw FolderNotWritable(folder, decrypting);
}

// Whether two names lead to one file (device and inode), links followed.
bool SameFileAs(const std::string& a, const std::string& b) {
    struct stat one, other;
    return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

// No step of a run writes over its password file, --force or not.
void RefuseInputAsOutput(const std::string& output, const Options& options) {
    if (options.hasPasswordFile && SameFileAs(output, options.passwordFile))
        throw OutputIsInput(output, "the password file");
}

// Everything about an output file that can be known before the password.
void RefuseExisting(const std::string& path, bool force, bool decrypting) {
    struct stat info;
    if (Exists(path, info)) {
        if (S_ISDIR(info.st_mode)) throw IsFolder(path);
        // A device is written into as a stream (format 2) or not at all; it is
        // never replaced by a file.
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) throw OutputIsDevice(path);
        if (!force) throw OutputExists(path);
    } else if (errno != ENOENT) {
        RefuseLookup(path, errno);
    }
    RequireWritableFolder(path, decrypting);
}

// -o naming a folder (one that exists, or any name ending in "/"): the
// folder the output goes into. "" when -o names a file.
std::string OutputFolder(const Options& options) {
    if (!options.hasOutput || options.output == "-") return std::string();
    const std::string& output = options.output;
    struct stat info;
    const bool isFolder = stat(output.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (output.back() == '/' && !isFolder) throw NoSuchFolder(output);
    return isFolder ? output : std::string();
}

// A character device given as the output (/dev/null, /dev/stdout) is
// written into as standard output is, never replaced.
bool IsCharacterDevice(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// The files a run reads: its source or container (file, "" for a pipe) and its password file.
std::vector<std::string> RunInputs(const Options& options, const std::string& file) {
    std::vector<std::string> inputs;
    if (!file.empty()) inputs.push_back(file);
    if (options.hasPasswordFile) inputs.push_back(options.passwordFile);
    return inputs;
}

// The descriptor a stream goes to: standard output for "-", the device
// otherwise (opened for writing, never created or truncated).
class StreamOutput {
public:
    explicit StreamOutput(const std::string& output) {
        if (output == "-") return;
        fd_ = open(output.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) throw CannotOpen(output, IoCodeFromErrno(errno));
    }
    ~StreamOutput() {
        if (fd_ != STDOUT_FILENO) close(fd_);
    }
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;
    int Fd() const { return fd_; }
    // A terminal gets no container and no restored bytes unless forced.
    void RefuseTerminal(bool force, bool container) const {
        if (!force && isatty(fd_)) throw OutputIsTerminal(container);
    }
    // The stream must not lead into one of the run's input files (decrypt -o - C >> C).
    void RefuseInputs(const std::vector<std::string>& inputs) const {
        struct stat out, in;
        if (fstat(fd_, &out) != 0 || !S_ISREG(out.st_mode)) return;
        for (const std::string& input : inputs)
            if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
                throw StreamIsInput(input);
    }

private:
    int fd_ = STDOUT_FILENO;
};

bool IsStreamOutput(const Options& options) {
    return options.hasOutput && (options.output == "-" || IsCharacterDevice(options.output));
}

// The window's checks on the output name, in its order, plus the temp name.
void CheckOutputName(const std::string& source, const std::string& output, const Options& options) {
    if (ExtractFileName(output).empty() || ExtractFileExt(output).empty())
        throw OutputNeedsExtension(output, MakeOutputName(source, options.makeExecutable));
    bool exe = IsExecutableName(output);
    if (options.makeExecutable && !exe) throw ExeOutputNeedsExe(output);
    if (!options.makeExecutable && exe) throw ExeNameWithoutExe(output);
    if (SameExtension(ExtractFileExt(output), ".~@@")) throw TempExtension(output);
    if (SameFile(source, output)) throw OutputIsSource(output);
    RefuseInputAsOutput(output, options);
    RefuseExisting(output, options.force, false);
}

// Asks for the password as the command needs it: twice on the terminal and
// at least 4 bytes long for encryption; counted as the format counts it.
// True when a byte-order mark was dropped from the password file's line.
bool AskPassword(const Options& options, bool forEncrypt, int format, bool stdinIsData, WipedBytes& password) {
    return ReadPassword(
        {options.hasPasswordFile ? &options.passwordFile : nullptr, forEncrypt, forEncrypt, format, stdinIsData},
        password);
}

// Opens a container with a password read from a file that started with a
// byte-order mark: without the mark, and when that is the wrong password,
// once more with the mark kept (a container made from such a file before
// marks were dropped), saying which opened it. run(password) runs once.
template <class Run>
Outcome WithMarkRetry(const Options& options, bool marked, int format, WipedBytes& password, Run run) {
    Outcome outcome = run();
    if (!marked) return outcome;
    if (outcome.status == Status::WrongPassword) {
        // The locked room holds the whole line the mark came from: no reallocation.
        password.bytes.insert(0, ByteOrderMark);
        if (FitPassword(password.bytes, format, false) != PasswordFit::Fits) return outcome;
        Outcome again = run();
        if (again.status == Status::WrongPassword) return outcome;
        if (again.Ok()) Warn(PasswordFileMarkKept(options.passwordFile));
        return again;
    }
    if (outcome.Ok()) Note(PasswordFileMarkDropped(options.passwordFile));
    return outcome;
}

// The name a run stores: --name, or the source's own; refused before the
// password is asked when the format cannot keep it or a reader would refuse
// it.
std::string RequireStorableName(const std::string& source, int format, const Options& options) {
    const bool given = options.hasName;
    const std::string name = given ? options.name : ExtractFileName(source);
    const std::string what = NameSubject(source, name, given);
    if (!NameFits(name, format)) {
        if (TraitsOf(format).namesInShiftJis) throw NameNotShiftJis(what);
        if (given) throw GivenNameNotUtf8();
        throw NameNotUtf8(what);
    }
    const NameFault fault = StoredNameFault(name, format);
    if (fault == NameFault::None) return name;
    throw NameRefused(what, fault, given);
}

// A cost that is cheap to attack, or too dear for the self-decrypting program.
// Format 1 is written only on request, and never without a word about it.
void CheckKdfCost(const Options& options, bool executable) {
    const FormatTraits& traits = TraitsOf(options.format);
    if (!traits.authenticated && !options.quiet) Warn(Format1Warning());
    if (!traits.derivesKey) return;
    if (executable && options.kdfCost > MaxExecutableKdfCost())
        throw KdfCostTooHighForExe(options.kdfCost, MaxExecutableKdfCost());
    if (options.kdfCost >= WarnKdfCost() || options.quiet) return;
    // One guess at this cost, timed here: what a guesser gets from one core.
    const double seconds = GuessSeconds(options.kdfCost);
    const long perSecond = seconds > 0 ? static_cast<long>(1 / seconds) : 0;
    // Each step of the cost doubles the time of a guess.
    const double defaultSeconds = std::ldexp(seconds, DefaultKdfCost() - options.kdfCost);
    Warn(KdfCostCheap(options.kdfCost, perSecond, DefaultKdfCost(), defaultSeconds));
}

// Checks what a run needs beyond its files before the password is asked.
void RequireTools(bool lha, bool stub) {
    if (stub && !StubImageAvailable()) {
        Outcome outcome;
        outcome.status = Status::NoStubImage;
        throw Explain(outcome, std::string());
    }
    if (lha && !LhaAvailable()) throw LhaUnavailable();
}

// --delete-source removes a name, not the data, when the source is a link or
// has other names: refuse it before anything is written.
void RequireDeletableSource(const std::string& source) {
    struct stat info;
    if (lstat(source.c_str(), &info) != 0) return;
    if (S_ISLNK(info.st_mode)) throw DeleteSourceLink(source);
    if (info.st_nlink > 1) throw DeleteSourceHardLinks(source);
    // Deleting a name changes its folder: found now, not after the container is written.
    std::string folder = ExtractFilePath(source);
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) throw DeleteSourceFolderNotWritable(source, folder);
}

// The run's reports: drawn on the bar when there is one, and the point where
// an interrupt stops the run (the engine then removes what it was writing).
// label: the bar's word for every stage ("" : each stage's own).
RunProgress BarProgress(ProgressBar& bar, const std::string& label = std::string()) {
    return [&bar, label](RunStage stage, int64_t done, int64_t total) {
        StopIfInterrupted();
        bar.Show(label.empty() ? StageLabel(stage) : label, done, total);
    };
}

// Notes and warnings of a run; --quiet keeps only errors.
void Say(const Options& options, const std::string& text) {
    if (!options.quiet) Note(text);
}

// The size of a file on a descriptor (standard input), for the progress bar;
// 0 for a pipe.
int64_t SizeOf(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
}

int EncryptFromStdin(const Options& options) {
    if (!TraitsOf(options.format).streams) throw Format1NoStdin();
    if (!options.hasName) throw StdinNeedsName();
    if (StandardInputClosed()) throw StandardInputIsClosed();
    if (options.compress || options.deleteSource || options.makeExecutable) throw StdinNeedsSourceFile();
    RequireStorableName("", options.format, options);
    CheckKdfCost(options, false);
    const bool toStdout = IsStreamOutput(options);
    if (!options.hasOutput) throw StdinNeedsOutput("encrypt");
    std::string output = options.output;
    if (!toStdout) {
        const std::string folder = OutputFolder(options);
        if (!folder.empty()) output = InFolder(folder, MakeOutputName(options.name, false));
        RefuseExisting(output, options.force, false);
    }
    const StreamOutput device(toStdout ? options.output : "-");
    if (toStdout) device.RefuseTerminal(options.force, true);
    if (toStdout) device.RefuseInputs(RunInputs(options, std::string()));
    EncryptRequest request;
    if (AskPassword(options, true, options.format, true, request.password))
        Say(options, PasswordFileMarkDropped(options.passwordFile));
    FdSource in(STDIN_FILENO);
    FdSink out(device.Fd());
    request.input = &in;
    request.sink = toStdout ? &out : nullptr;
    request.output = toStdout ? std::string() : output;
    request.storedName = options.name;
    request.format = options.format;
    request.kdfCost = options.kdfCost;
    request.replace = options.force;
    ProgressBar bar(SizeOf(STDIN_FILENO), StageLabel(RunStage::Enciphering));
    const Outcome outcome = Encrypt(request, BarProgress(bar));
    bar.Remove();
    Require(outcome, options.output == "-" ? StandardOutput() : output, toStdout);
    if (!toStdout) Say(options, Wrote(output, outcome.size));
    return ExitSuccess;
}

// A source file sealed to standard output.
int EncryptToStdout(const Options& options) {
    const std::string& source = options.operand;
    if (!TraitsOf(options.format).streams) throw Format1NoStdout(true);
    if (options.compress || options.deleteSource || options.makeExecutable) throw StdoutNeedsOutputFile();
    const int64_t size = RequireFile(source, true);
    const std::string name = RequireStorableName(source, options.format, options);
    CheckKdfCost(options, false);
    const StreamOutput device(options.output);
    device.RefuseTerminal(options.force, true);
    device.RefuseInputs(RunInputs(options, source));
    EncryptRequest request;
    if (AskPassword(options, true, options.format, false, request.password))
        Say(options, PasswordFileMarkDropped(options.passwordFile));
    FdSink out(device.Fd());
    request.source = source;
    request.sink = &out;
    request.storedName = name;
    request.format = options.format;
    request.kdfCost = options.kdfCost;
    ProgressBar bar(size, StageLabel(RunStage::Enciphering));
    const Outcome outcome = Encrypt(request, BarProgress(bar));
    bar.Remove();
    Require(outcome, source, true);
    return ExitSuccess;
}

int Encrypt(const Options& options) {
    const std::string& source = options.operand;
    if (source == "-") return EncryptFromStdin(options);
    if (IsStreamOutput(options)) return EncryptToStdout(options);
    if (options.hasName && !TraitsOf(options.format).storesChosenName) throw Format1NoName();
    int64_t size = RequireFile(source, true);
    const std::string folder = OutputFolder(options);
    std::string output = options.hasOutput ? options.output : MakeOutputName(source, options.makeExecutable);
    if (!folder.empty()) output = InFolder(folder, MakeOutputName(ExtractFileName(source), options.makeExecutable));
    CheckOutputName(source, output, options);
    const std::string storedName = RequireStorableName(source, options.format, options);
    CheckKdfCost(options, options.makeExecutable);
    RequireTools(options.compress, options.makeExecutable);
    if (options.compress && size > LhaMemberLimit) throw CompressTooLarge(source);
    if (options.deleteSource && options.hasPasswordFile && SameFileAs(source, options.passwordFile))
        throw DeleteSourceIsInput(source, "the password file");
    if (options.deleteSource) RequireDeletableSource(source);

    EncryptRequest request;
    if (AskPassword(options, true, options.format, false, request.password))
        Say(options, PasswordFileMarkDropped(options.passwordFile));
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

    Say(options, Wrote(output, result.size));
    if (options.deleteSource && result.sourceDeleted) Say(options, Deleted(source));
    // A source that is no longer the file that was read stays: the container holds only what was read.
    if (result.sourceKept == SourceKept::Replaced) Warn(SourceReplacedKept(source));
    if (result.sourceKept == SourceKept::Changed) Warn(SourceChangedKept(source));
    if (result.sourceKept == SourceKept::NotDeleted) throw SourceNotDeleted(source);
    return ExitSuccess;
}

// The files an extraction put in place: every member is written under a name
// of its own and renamed into place, so each shows as a name that was not in
// the folder before, or that now leads to another file.
std::vector<std::string> ExtractedFiles(const std::string& folder, const std::map<std::string, ino_t>& before,
                                        const std::string& archive) {
    std::vector<std::string> files;
    for (const auto& entry : NamesIn(folder)) {
        const std::string path = folder + entry.first;
        const auto old = before.find(entry.first);
        struct stat info;
        if ((old != before.end() && old->second == entry.second) || path == archive) continue;
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(path);
    }
    return files;
}

void ReportExtraction(const Options& options, const Outcome& result, const std::map<std::string, ino_t>& before) {
    if (!options.extract) return;
    if (result.extract != ExtractStatus::NotRun) {
        const std::vector<std::string> files = ExtractedFiles(ExtractFilePath(result.output), before, result.output);
        // After a failure, those extracted whole before it.
        if (result.extract == ExtractStatus::Extracted || !files.empty()) Note(ExtractedNote(result.output, files));
    }
    if (result.extract == ExtractStatus::NotRun) Warn(NotLzh(result.output));
    if (result.extract == ExtractStatus::Failed && result.lha.outcome == LhaOutcome::SkippedUnsafe)
        throw ExtractionSkipped(result.output, result.inputs);
    if (result.extract == ExtractStatus::Failed) throw ExtractionFailed(result.output, result.lha);
    if (result.extract == ExtractStatus::Cancelled) throw ExtractionInterrupted(result.output);
}

// What the operand is; a file that is no container ends the command. size
// receives the file's size.
ContainerInfo RequireContainer(const std::string& container, int64_t& size) {
    size = RequireFile(container);
    const ContainerInfo info = Step(container, [&] { return Inspect(container); });
    if (!info.IsContainer()) {
        // An empty file, or one too short for any container, is none, said
        // before any password is asked.
        if (info.status == Status::NotContainer && size == 0) throw EmptyNotContainer(container);
        if (info.status == Status::NotContainer && info.outOfRange) throw ShortNotContainer(container);
        // A damaged self-decrypting program keeps what was found (kind, place).
        Outcome outcome = info.status == Status::ExecutableEnd ? info.refusal : Outcome{};
        outcome.status = info.status;
        Require(outcome, container);
    }
    return info;
}

// Beside the container under the stored name, to standard output (format
// 2), to a path of the user's, or into a folder of the user's under the
// stored name.
int Decrypt(const Options& options) {
    const std::string& container = options.operand;
    const bool fromStdin = container == "-";
    if (fromStdin && !options.hasOutput) throw StdinNeedsOutput("decrypt");
    if (fromStdin && StandardInputClosed()) throw StandardInputIsClosed();
    int64_t size = 0;
    const int format = fromStdin ? StreamedFormat() : RequireContainer(container, size).format;
    const bool toStdout = IsStreamOutput(options);
    if (toStdout && !TraitsOf(format).streams) throw Format1NoStdout(false);
    if (options.extract && (fromStdin || toStdout)) throw ExtractNeedsFile();
    RequireTools(options.extract, false);
    const std::string folder = toStdout ? std::string() : OutputFolder(options);
    if (!options.hasOutput) {
        // The stored name is known only once the password opens it; its folder is known now.
        RequireWritableFolder(container, true);
    } else if (!folder.empty()) {
        if (fromStdin) throw FolderNeedsContainerFile(folder);
        RequireWritableFolder(InFolder(folder, "x"), true);
    } else if (!toStdout) {
        RefuseInputAsOutput(options.output, options);
        if (!fromStdin && SameFileAs(options.output, container)) throw OutputIsInput(options.output, "the container");
        RefuseExisting(options.output, options.force, true);
    }
    const StreamOutput device(toStdout ? options.output : "-");
    if (toStdout) device.RefuseTerminal(options.force, false);
    if (toStdout) device.RefuseInputs(RunInputs(options, fromStdin ? std::string() : container));
    DecryptRequest request;
    // A container read from standard input is read once: no second try.
    const bool marked = AskPassword(options, false, format, fromStdin, request.password) && !fromStdin;
    FdSource in(STDIN_FILENO);
    FdSink out(device.Fd());
    request.container = fromStdin ? std::string() : container;
    request.format = format;
    request.input = fromStdin ? &in : nullptr;
    request.sink = toStdout ? &out : nullptr;
    request.output = toStdout ? std::string() : folder.empty() ? options.output : folder;
    request.intoFolder = !folder.empty();
    request.replace = options.force;
    request.extract = options.extract;
    request.replaceExtracted = options.force;
    if (options.hasPasswordFile) request.otherInputs.push_back(options.passwordFile);
    // The folder an extraction goes into (the restored file's), as it was before.
    std::map<std::string, ino_t> before;
    if (options.extract)
        before = NamesIn(!folder.empty() ? InFolder(folder, "")
                                         : ExtractFilePath(options.hasOutput ? options.output : container));
    ProgressBar bar(fromStdin ? SizeOf(STDIN_FILENO) : size, StageLabel(RunStage::Restoring));
    const Outcome outcome =
        WithMarkRetry(options, marked, format, request.password, [&] { return Decrypt(request, BarProgress(bar)); });
    bar.Remove();
    Require(outcome, fromStdin ? StandardInput() : container, toStdout);
    if (toStdout) return ExitSuccess;
    Note(Restored(outcome.output, outcome.size));
    ReportExtraction(options, outcome, before);
    return ExitSuccess;
}

int Check(const Options& options) {
    const std::string& container = options.operand;
    int64_t size = 0;
    const ContainerInfo info = RequireContainer(container, size);
    CheckRequest request;
    const bool marked = AskPassword(options, false, info.format, false, request.password);
    request.container = container;
    request.format = info.format;
    ProgressBar bar(size, CheckingLabel());
    const Outcome result = WithMarkRetry(options, marked, info.format, request.password,
                                         [&] { return Check(request, BarProgress(bar, CheckingLabel())); });
    bar.Remove();
    if (!result.Ok() && result.status != Status::Cancelled && !Interrupted()) throw ExplainCheck(result, container);
    Require(result, container);
    PrintOut(CheckResult(result.storedName, result.size));
    if (!TraitsOf(result.format).checkVerifiesData) Note(Format1CheckNote);
    return ExitSuccess;
}

int Info(const Options& options) {
    const std::string& container = options.operand;
    int64_t size = 0;
    const ContainerInfo info = RequireContainer(container, size);
    if (TraitsOf(info.format).derivesKey) {
        if (info.status != Status::Success) {
            PrintOut(InfoFormat2Header(info.executable));
            // info restores nothing: what a run would add about its output does not apply.
            Failure failure = Explain(info.refusal, container);
            if (failure.status == ExitDamaged) failure.hint.clear();
            throw failure;
        }
        PrintOut(InfoFormat2(info.executable, info.kdfCost, info.kdfR, info.kdfP, info.storedSize));
        return ExitSuccess;
    }
    PrintOut(InfoFormat1(info.executable));
    return ExitSuccess;
}

// Where the word list of --words is: installed, share/kagiroku beside the
// program's bin folder; in the build tree the same under the build folder.
std::string WordListPath() {
    const std::string folder = ExtractFilePath(ProgramPath());
    return folder + "../share/kagiroku/words.txt";
}

// The word list: one word a line, every word distinct (as shipped).
std::vector<std::string> ReadWordList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw WordListMissing(path);
    std::vector<std::string> words;
    for (std::string word; std::getline(in, word);)
        if (!word.empty()) words.push_back(word);
    if (words.size() < PassphraseListMinimum) throw WordListTooShort(path, words.size());
    return words;
}

// Prints the password on standard output and what it is worth on standard
// error, so that $(kagiroku genpass) holds the password alone.
int Genpass(const Options& options) {
    WipedBytes password;
    std::string strength;
    if (options.words > 0) {
        if (options.lengthGiven || options.symbols || options.digits || options.upper)
            throw WordsWithCharacterOptions();
        const std::vector<std::string> list = ReadWordList(WordListPath());
        password.bytes = Step(DrawingRandom(), [&] { return GeneratePassphrase(options.words, list); });
        strength = PassphraseBits(PassphraseBitsOf(options.words, list.size()), options.words, list.size());
    } else if (!options.symbols && !options.digits && !options.upper) {
        password.bytes = Step(DrawingRandom(), [&] { return GenerateAlphanumeric(options.length); });
        strength = CharacterBits(AlphanumericBits(options.length), options.length, AlphanumericSize);
    } else {
        std::uint8_t flags = 0;
        if (options.symbols) flags |= SymbolsFlag;
        if (options.digits) flags |= DigitsFlag;
        if (options.upper) flags |= UpperCaseFlag;
        const auto length = static_cast<std::uint8_t>(options.length);
        password.bytes = Step(DrawingRandom(), [&] { return GeneratePassword(length, flags); });
        strength = RuleBits(PasswordBits(static_cast<std::uint8_t>(password.bytes.size()), flags),
                            static_cast<int>(password.bytes.size()));
    }
    // Written as it is held: no copy of the password is made for the line.
    PrintOut(password.bytes);
    PrintOut("\n");
    Note(strength);
    return ExitSuccess;
}

}  // namespace

int RunCommand(const Options& options) {
    KeepOnlyErrors(options.quiet);
    if (options.help || options.command == Command::Help) {
        PrintOut(HelpText(options.command));
        return ExitSuccess;
    }
    switch (options.command) {
    case Command::Encrypt: return Encrypt(options);
    case Command::Decrypt: return Decrypt(options);
    case Command::Check: return Check(options);
    case Command::Info: return Info(options);
    case Command::Genpass: return Genpass(options);
    case Command::Version: PrintOut(VersionLine()); return ExitSuccess;
    case Command::Help: break;
    }
    return ExitSuccess;
}

}  // namespace cli
}  // namespace kagiroku
