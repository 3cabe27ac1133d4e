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

#include "app/OutputName.h"
#include "app/PasswordGenerator.h"
#include "app/RunSteps.h"
#include "archiver/Archiver.h"
#include "cli/Password.h"
#include "cli/Streams.h"
#include "cli/Terminal.h"
#include "engine/Container.h"
#include "engine/Crypto.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"
#include "engine/PendingFile.h"
#include "engine/SealedContainer.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"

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
    case IoFileTooLarge: return "format 1 holds files below 2 GiB; format 2 (the default) has no such limit";
    case IoFileExists: return "a file of that name appeared meanwhile; it was kept";
    case IoNamesTaken:
        return "every fresh temporary name tried in that folder was taken by someone else as it was made";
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
        // A write that failed because a signal came (SIGPIPE) is the signal's end.
        if (Interrupted()) throw Cancelled();
        // The file that failed, when it is not the one the step is about.
        const std::string& file = error.Path();
        const bool aboutIt =
            what.size() >= file.size() && what.compare(what.size() - file.size(), file.size(), file) == 0;
        const std::string text = error.Code() == IoNamesTaken ? "no temporary file could be made" : error.what();
        Fail(what + ": " + (aboutIt ? "" : Printable(file) + ": ") + text, IoHint(error.Code()));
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
// at least 4 bytes long for encryption; counted as the format counts it.
void AskPassword(const Options& options, bool forEncrypt, int format, bool stdinIsData, crypto::WipedBytes& password) {
    ReadPassword(
        {options.hasPasswordFile ? &options.passwordFile : nullptr, forEncrypt, forEncrypt, format, stdinIsData},
        password);
}

// Format 1 keeps the name in CP932; a name it cannot hold is refused before
// the password is asked. Format 2 keeps any name as UTF-8.
// Why the stored-name rule refuses a name.
std::string NameRuleText(int status) {
    switch (status) {
    case KR_NAME_EMPTY: return "the name is empty";
    case KR_NAME_TOO_LONG: return "the name is longer than a file name may be here (255 bytes)";
    case KR_NAME_ENCODING: return "the name is not valid UTF-8";
    case KR_NAME_DOTS: return "the name is \".\" or \"..\"";
    case KR_NAME_SEPARATOR: return "the name holds \"/\", \"\\\" or \":\"";
    case KR_NAME_CONTROL: return "the name holds a control character";
    case KR_NAME_BIDI: return "the name holds a character that reorders the text around it";
    case KR_NAME_BOM: return "the name holds a byte order mark";
    case KR_NAME_TRAILING: return "the name ends in a dot or a space, which Windows drops";
    case KR_NAME_DEVICE: return "the name is a Windows device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$)";
    default: return "the name is unsafe";
    }
}

// The name a run stores: --name, or the source's own; refused before the
// password is asked when a reader would refuse it.
std::string RequireStorableName(const std::string& source, int format, const Options& options) {
    const bool given = options.hasName;
    const std::string name = given ? options.name : ExtractFileName(source);
    const std::string what = given ? "--name " + name : source;
    const auto bytes = [](const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); };
    int status = KR_NAME_OK;
    if (format == 1) {
        std::string stored;
        if (!ToContainerText(name, stored))
            Fail(what + ": the name holds characters that a format-1 container cannot keep",
                 "format 1 keeps names in Shift-JIS (CP932); use format 2 (the default), or rename the file");
        status = kr_stored_name_status_cp932(bytes(stored), stored.size(), KR1_MAX_NAME);
    } else {
        status = kr_stored_name_status(bytes(name), name.size(), KR2_MAX_NAME);
    }
    if (status == KR_NAME_OK) return name;
    if (status == KR_NAME_ENCODING && given)
        FailUsage("--name: the name is not valid UTF-8", "give the name to store in UTF-8");
    Fail(what + ": " + NameRuleText(status) + "; no reader would restore it under that name",
         given ? "give another name with --name" : "give the name to store with --name, or rename the file");
}

// A cost that is cheap to attack, or too dear for the self-decrypting program.
void CheckKdfCost(const Options& options, bool executable) {
    if (options.format != 2) return;
    if (executable && options.kdfCost > KR2_LOGN_EXE_MAX)
        Fail("--kdf-cost " + std::to_string(options.kdfCost) + ": a self-decrypting program asks at most 2^" +
                 std::to_string(KR2_LOGN_EXE_MAX) + " (512 MiB) of Windows",
             "a 32-bit Windows may not find 1 GiB in one piece; use --kdf-cost 19 or less, or leave out -x");
    if (options.kdfCost >= KR2_LOGN_WARN) return;
    // One guess at this cost, timed here: what a guesser gets from one core.
    const std::uint8_t salt[KR2_SALT_SIZE] = {};
    std::uint8_t out[KR2_DERIVED_SIZE];
    const auto start = std::chrono::steady_clock::now();
    crypto::Scrypt("a guess", salt, sizeof salt, options.kdfCost, KR2_SCRYPT_R, KR2_SCRYPT_P, out, sizeof out);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long perSecond = seconds > 0 ? static_cast<long>(1 / seconds) : 0;
    Warn("--kdf-cost " + std::to_string(options.kdfCost) + " is cheap to attack: about " + std::to_string(perSecond) +
         " password guesses a second on one core of this computer (the default, " + std::to_string(KR2_LOGN_DEFAULT) +
         ", allows about " + std::to_string(perSecond >> (KR2_LOGN_DEFAULT - options.kdfCost)) + ")");
}

bool HasStubImage() {
    std::string image;
    return LoadStubImage(image);
}

// Checks what a run needs beyond its files before the password is asked.
void RequireTools(bool lha, bool stub) {
    if (stub && !HasStubImage())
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

ProgressCallback StreamProgress() {
    return [](int64_t, int64_t) {
        if (Interrupted()) throw Cancelled();
    };
}

// What went to standard output before the signal stays with its reader.
[[noreturn]] void FailInterrupted(bool toStdout = false) {
    throw Failure{toStdout ? "interrupted" : "interrupted; nothing was written", "", ExitInterrupted};
}

// Where a failing format-2 run's plaintext was going.
enum class SealedOutput { None, File, Stdout };

std::string HeaderDamageText(HeaderField field) {
    switch (field) {
    case HeaderField::CutShort: return "the header is cut short";
    case HeaderField::Version: return "the header is damaged (its version byte)";
    case HeaderField::NameBlockSize: return "the header is damaged (its name block size)";
    case HeaderField::NameBlock: return "the name block is damaged (the password is right)";
    default: return "the header is damaged (its check value does not match)";
    }
}

std::string DamageText(const SealedResult& result) {
    const std::string at = std::to_string(result.damagedAt);
    switch (result.damage) {
    case Damage::Truncated: {
        std::string text = "the container is cut short: its data ends at byte " + std::to_string(result.dataEnd);
        if (result.verifiedEnd > result.damagedAt)
            text += ", after a whole chunk that verified but is not the last";
        else if (result.dataEnd <= result.damagedAt)
            text += ", where a chunk should start";
        else
            text += ", inside the chunk at byte " + at;
        if (result.verifiedEnd >= 0 && result.verifiedEnd <= result.damagedAt)
            text += "; verified up to byte " + std::to_string(result.verifiedEnd);
        return text;
    }
    case Damage::TrailingData: return "trailing data at byte " + at + ", after the container's last chunk";
    default: {
        std::string text = "the container was changed or damaged at byte " + at;
        // The final piece may have been cut rather than changed: where the
        // data ends lets the reader judge.
        if (result.dataEnd >= 0 && result.dataEnd - result.damagedAt <= KR2_SEALED_CHUNK_SIZE)
            text += " (its data ends at byte " + std::to_string(result.dataEnd) + ")";
        return text;
    }
    }
}

// A format-2 result's failure, in words: what was found, where, and what
// became of the output.
[[noreturn]] void FailSealed(const std::string& path, const SealedResult& result,
                             SealedOutput output = SealedOutput::None) {
    std::string text, hint;
    switch (result.code) {
    case SealedPasswordError: text = "wrong password"; break;
    case HeaderDamagedError: text = HeaderDamageText(result.headerField); break;
    case DamagedError: text = DamageText(result); break;
    case NotContainer: text = "not a container"; break;
    case FileNameError:
        if (result.nameStatus != KR_NAME_OK) {
            text = "unsafe stored name \"" + result.name + "\": " + NameRuleText(result.nameStatus);
            hint = "decrypt it under a name of your own with -o PATH";
        } else {
            text = SealedErrorText(result);
            hint = ResultHint(result.code);
        }
        break;
    case ParameterError: hint = "the key derivation's parameters are outside what this program accepts"; break;
    case NewerFormatError: hint = "made by a newer version of kagiroku; update to open it"; break;
    case MemoryError: hint = "scrypt's working memory could not be had"; break;
    case TargetExistsError: Fail(result.outputPath + ": file exists", "add --force to replace it");
    default: hint = ResultHint(result.code); break;
    }
    if (text.empty()) text = SealedErrorText(result);
    const bool damaged = result.code == DamagedError || result.code == HeaderDamagedError;
    if (output == SealedOutput::Stdout && result.size > 0)
        hint = std::to_string(result.size) +
               " verified bytes were written to standard output before the failure; the rest was not";
    else if (output == SealedOutput::Stdout && damaged)
        hint = "nothing was written to standard output";
    else if (output == SealedOutput::File && damaged)
        hint = "nothing was restored";
    Fail(path + ": " + text, hint);
}

int EncryptFromStdin(const Options& options) {
    if (options.format == 1) Fail("format 1 cannot read standard input", "use format 2 (the default)");
    if (!options.hasName)
        FailUsage("reading standard input needs --name NAME, the name to store", "see 'kagiroku encrypt --help'");
    if (options.compress || options.deleteSource || options.makeExecutable)
        Fail("-z, -x and --delete-source need a source file, not standard input");
    RequireStorableName("", 2, options);
    CheckKdfCost(options, false);
    const bool toStdout = options.hasOutput && options.output == "-";
    if (!options.hasOutput) FailUsage("reading standard input needs -o OUT or -o -", "see 'kagiroku encrypt --help'");
    if (!toStdout) RefuseExisting(options.output, options.force);
    crypto::WipedBytes password;
    AskPassword(options, true, 2, true, password);
    FdSource in(STDIN_FILENO);
    SealedResult result;
    auto seal = [&](ByteSink& out) {
        return SealStream(in, out, password.bytes, options.name, options.kdfCost, StreamProgress());
    };
    try {
        if (toStdout) {
            FdSink out(STDOUT_FILENO);
            result = Step("writing to standard output", [&] { return seal(out); });
        } else {
            PendingFile pending(options.output);
            FileSink out(pending.File());
            result = Step("writing " + options.output, [&] {
                SealedResult r = seal(out);
                if (r.code == 0) pending.Commit(options.force, StopIfInterrupted);
                return r;
            });
        }
    } catch (const Cancelled&) {
        FailInterrupted(toStdout);
    }
    if (result.code < 0) FailSealed(options.name, result);
    if (!toStdout) Note("wrote " + options.output + " (" + std::to_string(result.size) + " bytes)");
    return ExitSuccess;
}

// A source file sealed to standard output.
int EncryptToStdout(const Options& options) {
    const std::string& source = options.operand;
    if (options.format == 1) Fail("format 1 cannot be written to standard output", "use format 2 (the default)");
    if (options.compress || options.deleteSource || options.makeExecutable)
        Fail("-z, -x and --delete-source need an output file, not standard output");
    const std::string name = RequireStorableName(source, 2, options);
    CheckKdfCost(options, false);
    crypto::WipedBytes password;
    AskPassword(options, true, 2, false, password);
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(source + ": " + std::strerror(errno));
    FdSource in(fd);
    FdSink out(STDOUT_FILENO);
    SealedResult result;
    try {
        result = Step("encrypting " + source,
                      [&] { return SealStream(in, out, password.bytes, name, options.kdfCost, StreamProgress()); });
    } catch (const Cancelled&) {
        close(fd);
        FailInterrupted(true);
    }
    close(fd);
    if (result.code < 0) FailSealed(source, result);
    return ExitSuccess;
}

// Why the LHA library's "u" (compressing) or "e" (extracting) failed, for the hint line.
std::string LhaFailureHint(const LhaCommandResult& result, bool extracting) {
    switch (result.outcome) {
    case LhaOutcome::Unavailable: return "the LHA library cannot be loaded";
    case LhaOutcome::DiskFull:
        return extracting ? "the disk is full; members extracted before it are whole, the rest were not written"
                          : "the disk is full; no archive was made";
    case LhaOutcome::CannotWrite:
        return extracting ? "the files could not be written in the archive's folder (is it read-only?)"
                          : "the archive could not be written beside the source (is the folder read-only?)";
    case LhaOutcome::KeptExisting: return "files that exist are kept; add --force to replace them";
    case LhaOutcome::SkippedUnsafe:
        return "members with unsafe names, or named like the archive itself, were skipped; the others were extracted";
    case LhaOutcome::Damaged: return "the archive is damaged, or no LHA archive";
    case LhaOutcome::NoRoom: {
        std::string names;
        for (const LhaMemberNote& note : result.notes)
            if (LhaOutcomeOf(note.code) == LhaOutcome::NoRoom) names += (names.empty() ? "" : ", ") + note.name;
        return "larger than the disk's free space, not begun: " + (names.empty() ? "some members" : names) +
               "; the other members were extracted";
    }
    case LhaOutcome::NamesTaken:
        return "every fresh temporary name tried was taken by someone else as it was made; nothing was written";
    default: break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(result.code));
    return std::string("the LHA library could not ") + (extracting ? "extract the archive" : "make the archive") +
           (result.code > 0 ? std::string(" (result ") + code + ")" : std::string());
}

int Encrypt(const Options& options) {
    const std::string& source = options.operand;
    if (source == "-") return EncryptFromStdin(options);
    if (options.hasOutput && options.output == "-") return EncryptToStdout(options);
    if (options.hasName && options.format == 1) Fail("format 1 stores the source's own name; --name needs format 2");
    int64_t size = RequireFile(source);
    std::string output = options.hasOutput ? options.output : MakeOutputName(source, options.makeExecutable);
    CheckOutputName(source, output, options);
    const std::string storedName = RequireStorableName(source, options.format, options);
    CheckKdfCost(options, options.makeExecutable);
    RequireTools(options.compress, options.makeExecutable);
    if (options.deleteSource) RequireDeletableSource(source);
    // Format 1 holds no empty file; format 2 does.
    if (size == 0 && !options.compress && options.format == 1)
        Fail(source + ": " + RunFailedText(), "the file is empty; format 1 cannot hold an empty file");

    crypto::WipedBytes password;
    AskPassword(options, true, options.format, false, password);

    ProgressBar bar(size, StageLabel(RunStage::Enciphering));
    EncryptOptions run{options.makeExecutable,
                       options.compress,
                       options.deleteSource,
                       options.format,
                       options.kdfCost,
                       options.force,
                       options.hasName ? storedName : std::string()};
    EncryptResult result;
    try {
        result = Step("encrypting " + source,
                      [&] { return RunEncryption(source, output, password.bytes, run, nullptr, BarProgress(bar)); });
    } catch (const Cancelled&) {
        bar.Remove();
        FailInterrupted();
    }
    bar.Remove();
    if (result.status == EncryptStatus::CompressFailed)
        Fail(source + ": compression failed", LhaFailureHint(result.compress, false));
    if (result.status == EncryptStatus::Failed && result.size < 0) {
        SealedResult sealed;
        sealed.code = static_cast<int32_t>(result.size);
        if (options.format == 2) FailSealed(output, sealed);
        FailResult(output, sealed.code);
    }
    if (result.status == EncryptStatus::Failed) Fail(output + ": " + RunFailedText());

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

// An empty file, or one shorter than the shortest container of either
// format that does not even start as one, is none: said before any password
// is asked. (A cut container that starts as one reads on, to say so.)
void RefuseTooShort(const std::string& container) {
    const int64_t size = RequireFile(container);
    if (size >= KR1_FIXED_SIZE + 2) return;
    std::string start(KR1_MAGIC_SIZE, '\0');
    if (size >= KR1_MAGIC_SIZE) {
        BinaryFile file;
        Step("reading " + container, [&] {
            file.OpenRead(container);
            file.ReadExact(reinterpret_cast<std::uint8_t*>(&start[0]), KR1_MAGIC_SIZE);
        });
        if (start == KR1_MAGIC) return;
    }
    Fail(container + ": not a container",
         size == 0 ? "the file is empty" : "the file is too short to be a container of either format");
}

// The probe in test mode ignores the password, so it cannot check this one.
bool IsTestModePassword(const crypto::WipedBytes& password) { return password.bytes == TestModePassword; }

void ReportExtraction(const Options& options, const DecryptResult& result) {
    if (!options.extract) return;
    if (result.extract == ExtractStatus::Extracted) Note("extracted " + result.restored);
    if (result.extract == ExtractStatus::NotRun) Warn(result.restored + " is no .lzh archive; nothing to extract");
    if (result.extract == ExtractStatus::Failed && result.extraction.outcome == LhaOutcome::SkippedUnsafe) {
        std::string inputs;
        for (const std::string& input : result.inputs)
            inputs += (inputs.empty() ? "" : ", ") + input;
        Fail(result.restored + ": extraction failed",
             "members with unsafe names, or that would replace the archive or an input of this run (" + inputs +
                 "), were skipped, with --force too; the others were extracted");
    }
    if (result.extract == ExtractStatus::Failed)
        Fail(result.restored + ": extraction failed", LhaFailureHint(result.extraction, true));
    if (result.extract == ExtractStatus::Cancelled)
        throw Failure{"interrupted while extracting; " + result.restored + " is kept, whole",
                      "members extracted before are whole; what was written of the one at hand was removed",
                      ExitInterrupted};
}

// A format-2 container to standard output or to a path of the user's.
int DecryptSealedOutput(const Options& options) {
    const std::string& container = options.operand;
    const bool fromStdin = container == "-";
    const bool toStdout = options.output == "-";
    if (options.extract) Fail("--extract needs the restored file beside the container; leave out -o");
    if (!toStdout) RefuseExisting(options.output, options.force);
    crypto::WipedBytes password;
    AskPassword(options, false, 2, fromStdin, password);
    SealedResult result;
    try {
        if (fromStdin && toStdout) {
            FdSource in(STDIN_FILENO);
            FdSink out(STDOUT_FILENO);
            result =
                Step("reading standard input", [&] { return OpenStream(in, out, password.bytes, StreamProgress()); });
        } else if (fromStdin) {
            PendingFile pending(options.output);
            FdSource in(STDIN_FILENO);
            FileSink out(pending.File());
            result = Step("restoring to " + options.output, [&] {
                SealedResult r = OpenStream(in, out, password.bytes, StreamProgress());
                if (r.code == 0) pending.Commit(options.force, StopIfInterrupted);
                return r;
            });
        } else if (toStdout) {
            FdSink out(STDOUT_FILENO);
            result = Step("reading " + container,
                          [&] { return DecryptSealedTo(container, password.bytes, out, StreamProgress()); });
        } else {
            result = Step("restoring from " + container, [&] {
                return DecryptSealed(container, password.bytes, options.output, options.force, StreamProgress());
            });
        }
    } catch (const Cancelled&) {
        FailInterrupted(toStdout);
    }
    if (result.code < 0)
        FailSealed(fromStdin ? "standard input" : container, result,
                   toStdout ? SealedOutput::Stdout : SealedOutput::File);
    if (!toStdout) Note("restored " + options.output + " (" + std::to_string(result.size) + " bytes)");
    return ExitSuccess;
}

int Decrypt(const Options& options) {
    const std::string& container = options.operand;
    if (container == "-" && !options.hasOutput)
        FailUsage("reading standard input needs -o PATH or -o -", "see 'kagiroku decrypt --help'");
    bool executable = false;
    const bool sealed = container == "-" || Step("reading " + container, [&] {
                            RequireFile(container);
                            return IsSealedContainer(container, executable);
                        });
    if (sealed && options.hasOutput) return DecryptSealedOutput(options);
    if (options.hasOutput)
        Fail(container + ": a format-1 container restores beside itself under its stored name; leave out -o");
    int64_t size = RequireFile(container);
    if (!sealed) RefuseTooShort(container);
    RequireTools(options.extract, false);
    crypto::WipedBytes password;
    AskPassword(options, false, sealed ? 2 : 1, false, password);

    if (!sealed) {
        std::uint8_t format = 0;
        std::string name;
        if (IsTestModePassword(password) && !options.force)
            Fail("the password \"_nyci_\" cannot be checked before decrypting",
                 "add --force to decrypt anyway (a file of the stored name is replaced)");
        int32_t code =
            Step("reading " + container, [&] { return ProbeContainer(container, password.bytes, format, name); });
        if (code < 0) FailResult(container, code);
        // A name no reader restores is refused before anything is said about
        // a file of that name.
        std::string stored;
        if (!IsTestModePassword(password)) {
            if (!ToContainerText(name, stored) || !IsSafeStoredName(stored)) FailResult(container, FileNameError);
            RefuseExisting(ExtractFilePath(container) + name, options.force);
        }
    }

    ProgressBar bar(size, StageLabel(RunStage::Restoring));
    DecryptOptions run{options.extract, options.force, options.force, {}};
    if (options.hasPasswordFile) run.otherInputs.push_back(options.passwordFile);
    DecryptResult result;
    try {
        result = Step("restoring from " + container,
                      [&] { return RunDecryption(container, password.bytes, run, nullptr, BarProgress(bar)); });
    } catch (const Cancelled&) {
        bar.Remove();
        FailInterrupted();
    }
    bar.Remove();
    if (result.code < 0 && sealed) FailSealed(container, result.sealed, SealedOutput::File);
    if (result.code < 0) FailResult(container, static_cast<int32_t>(result.code));
    Note("restored " + result.restored + " (" + std::to_string(result.code) + " bytes)");
    ReportExtraction(options, result);
    return ExitSuccess;
}

int Check(const Options& options) {
    const std::string& container = options.operand;
    RequireFile(container);
    bool executable = false;
    const bool sealed = Step("reading " + container, [&] { return IsSealedContainer(container, executable); });
    if (!sealed) RefuseTooShort(container);
    crypto::WipedBytes password;
    AskPassword(options, false, sealed ? 2 : 1, false, password);
    if (sealed) {
        const SealedResult result =
            Step("reading " + container, [&] { return ProbeSealed(container, password.bytes); });
        if (result.code < 0) FailSealed(container, result);
        std::cout << "name: " << Printable(result.name) << "\nsize: " << result.size << std::endl;
        return ExitSuccess;
    }
    if (IsTestModePassword(password)) Fail("the password \"_nyci_\" cannot be checked without decrypting");

    std::uint8_t format = 0;
    std::string name;
    int32_t code =
        Step("reading " + container, [&] { return ProbeContainer(container, password.bytes, format, name); });
    if (code < 0) FailResult(container, code);
    std::cout << "name: " << Printable(name) << "\nsize: " << code << std::endl;
    return ExitSuccess;
}

int Info(const Options& options) {
    const std::string& container = options.operand;
    RequireFile(container);
    SealedHeaderInfo info;
    SealedResult failed;
    const int32_t sealed = Step("reading " + container, [&] { return ReadSealedHeader(container, info, &failed); });
    if (sealed != NotContainer) {
        std::cout << "format: 2 (scrypt, AES-256-GCM)\n";
        std::cout << "variant: " << (info.executable ? "executable container" : "plain container") << "\n";
        if (sealed < 0) {
            std::cout << std::flush;
            FailSealed(container, failed);
        }
        std::cout << "kdf: scrypt N=2^" << info.logN << " r=" << info.r << " p=" << info.p << "\n";
        std::cout << "name: hidden until the password is given\n";
        if (info.plainSize >= 0) std::cout << "size: " << info.plainSize << "\n";
        std::cout << std::flush;
        return ExitSuccess;
    }
    RefuseTooShort(container);
    std::uint8_t format = 0;
    std::string name;
    int32_t code =
        Step("reading " + container, [&] { return ProbeContainer(container, TestModePassword, format, name); });
    if (code < 0) FailResult(container, code);
    std::cout << "format: 1 (not secure: obscures only, nothing authenticated)\n";
    std::cout << "variant: " << (code == 1 ? "executable container" : "plain container") << std::endl;
    return ExitSuccess;
}

int Genpass(const Options& options) {
    std::uint8_t flags = 0;
    if (options.symbols) flags |= PasswordFlag::Symbols;
    if (options.digits) flags |= PasswordFlag::Digits;
    if (options.upper) flags |= PasswordFlag::Upper;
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
