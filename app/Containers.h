// The container service: the one way the window and the command line reach a
// container. It tells what a file is, encrypts, decrypts and checks, and
// answers every run with one Outcome: a status, the offset where one applies,
// the paths and the size. It holds no words: the front ends say what an
// Outcome means, in their own language. The rules of each format (password
// and name limits) live here too, so that the front ends ask instead of
// knowing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Formats.h"
#include "archiver/Archiver.h"
#include "engine/core/ByteStream.h"
#include "engine/core/Progress.h"
#include "engine/core/SecretMemory.h"
#include "engine/core/IoError.h"

namespace kagiroku {

// ---- What a file is ---------------------------------------------------------

// How a run ended, or what a file is.
enum class Status {
    Success,
    WrongPassword,          // the password is not the container's (format 2: the key's commitment differs)
    HeaderDamaged,          // format 2: the clear header or the name block is damaged (headerPart: which)
    Damaged,                // a byte was changed (offset: where)
    CutShort,               // the container ends early (offset: where)
    TrailingData,           // bytes follow the container's end (offset: where)
    LengthMismatch,         // format 1: the file's length does not fit its header
    EndDamaged,             // format 1: the password opens the check value, the length byte differs (cut or appended)
    ExecutableEnd,          // an executable container's end, judged by its stub's own size (endKind, offset, appended)
    NewerVersion,           // made by a newer version of the program
    UnsupportedParameters,  // format 2: key-derivation parameters outside the accepted range
    NotContainer,           // no container at all
    NotContainerProgram,    // a ".exe" whose last two bytes are no stub size: an ordinary program
    UnsafeStoredName,       // the stored name is missing, or no plain name in the container's folder
    NameNotStorable,        // the name cannot be kept by the chosen format
    PasswordNotStorable,    // the password cannot be kept by the chosen format
    PasswordLength,         // the password's length is outside the format's rule
    OutputExists,           // the output's name is taken and may not be replaced (output: that name)
    OutputIsInput,          // the output would be one of the run's own inputs
    EmptySource,            // format 1 holds no empty file
    NoStubImage,            // this program carries no self-decrypting stub
    FileTooLarge,           // the file is beyond the format's size limit
    OutOfMemory,            // the key derivation's working memory cannot be had
    CompressFailed,         // the LHA library could not compress the source (lha: what it said)
    Unsupported,            // the format cannot do what was asked (format 1 through a pipe)
    PasswordUncheckable,    // format 1: this password cannot be checked without restoring (executable: which variant)
    Cancelled,              // stopped by the progress report; nothing was written
    IoFailure,              // a file operation failed (io: which, on what, why)
    Failed,                 // any other failure
};

// A failed file operation: the system's code (IoError.h), the file and the operation.
struct IoFailure {
    int32_t code = 0;
    std::string file;
    IoOperation operation = IoOperation::Unknown;
};

// Cancelled: the progress stopped the extraction; the restored archive stays,
// whole, with the members extracted before; what was written of the member at
// hand is gone.
enum class ExtractStatus { NotRun, Extracted, Failed, Cancelled };

// Why a source that delete source was to remove is still there.
enum class SourceKept {
    No,          // deleted, or not to be deleted
    Replaced,    // its name now leads to another file than the one encrypted
    Changed,     // written to (size or last write changed) after it was opened
    NotDeleted,  // the system refused, or the container on disk is not whole
};

// Which of a run's inputs a refusal concerns.
enum class InputKind { None, Source, PasswordFile, Container, RestoredArchive };

// Which part of a format-2 header was found damaged.
enum class HeaderPart { None, CutShort, Version, Checksum, NameBlockSize, NameBlock };

// Why a stored name is refused: the rule every reader applies to the name a
// container keeps (the same on every system).
enum class NameFault {
    None,
    Empty,
    TooLong,
    Encoding,
    Dots,
    Separator,
    Control,
    Bidi,
    Bom,
    Trailing,
    Device,
    Reserved,
    Other
};

// The one answer to every run.
// ExecutableEnd: what the file's end shows.
// Changed: the stub size at the file's end; StartChanged: the container's
// first bytes (its magic) behind the image.
enum class EndKind { None, CutShort, Appended, Changed, StartChanged };

struct Outcome {
    Status status = Status::Failed;
    EndKind endKind = EndKind::None;  // ExecutableEnd: cut short (offset: where the data ends), bytes appended
    int64_t appended = 0;             // (offset: where they start; appended: how many) or a changed byte (offset)
    int format = 0;                   // the container's format, when known
    bool executable = false;          // PasswordUncheckable: the container is the self-decrypting variant
    int64_t offset = -1;              // Damaged, CutShort, TrailingData: the byte in the container
    int64_t dataEnd = -1;             // Damaged, CutShort: where the container's data ends, when known
    int64_t verifiedEnd = -1;         // CutShort: how far the data verified, when known
    HeaderPart headerPart = HeaderPart::None;  // HeaderDamaged: the part found damaged
    NameFault nameFault = NameFault::None;     // UnsafeStoredName: the rule's reason, when known
    InputKind concerns = InputKind::None;      // OutputIsInput: the input the output would be, when known
    bool toStream = false;                     // decryption into a sink: size counts the verified bytes that went
    int64_t size = 0;                        // success: container bytes written, or plaintext bytes restored or checked
    std::string container;                   // the container read or written ("" for a pipe)
    std::string output;                      // the file written (OutputExists: the name that is taken)
    std::string storedName;                  // the name the container keeps, once it was read
    IoFailure io;                            // IoFailure
    bool sourceDeleted = false;              // encryption: delete source asked and the file is gone
    SourceKept sourceKept = SourceKept::No;  // ... asked, the run succeeded, the file kept: why
    LhaCommandResult lha;                    // CompressFailed, and the extraction when it ran
    ExtractStatus extract = ExtractStatus::NotRun;
    // Decryption: the container and the other inputs, which no extracted
    // member may replace.
    std::vector<std::string> inputs;

    bool Ok() const { return status == Status::Success; }
};

// What Inspect found.
struct ContainerInfo {
    // Success for a container whose clear header is sound; NotContainer,
    // NotContainerProgram, or for a format-2 header NewerVersion,
    // UnsupportedParameters or Damaged.
    Status status = Status::NotContainer;
    int format = 0;                       // 1 or 2 for a container (also with a refused header), else 0
    bool executable = false;              // behind a self-decrypting stub
    bool outOfRange = false;              // no container by its size alone
    int64_t storedSize = -1;              // format 2: the plaintext's size, when the file's length fits a chunk layout
    int kdfCost = 0, kdfR = 0, kdfP = 0;  // format 2: scrypt's parameters
    bool derivesKey = false;              // opening it first derives a key (a second or so)
    Outcome refusal;                      // a refused format-2 header: what a run would answer

    bool IsContainer() const { return format != 0; }
};

// What the file is, by its content; reads a few bytes from its start and end.
// A file that cannot be opened raises IoError.
ContainerInfo Inspect(const std::string& path);

// For a file named as an executable container: its end judged by the size its
// stub's own headers give. True, with outcome filled (ExecutableEnd), when it
// is cut short, has bytes appended or a changed trailer; false for an intact
// end, a stub of another make (its trailer decides), or another name. Every
// reader asks it before anything else, so all of them answer alike.
bool ExecutableEndDamaged(const std::string& path, Outcome& outcome);

// ---- Format rules -------------------------------------------------------

// The formats' rules themselves (TraitsOf, FitPassword, NameFits) are in app/Formats.h.
// The stored-name rule for a name that fits the format: None when a reader
// would restore it under that name.
NameFault StoredNameFault(const std::string& name, int format);
// Seconds one password guess takes at that cost on this computer (one core).
double GuessSeconds(int kdfCost);
// True when the path's extension, ASCII lower-cased, is ".exe": the name of
// a self-decrypting container.
bool IsExecutableName(const std::string& path);
// Whether this program carries the self-decrypting stub image.
bool StubImageAvailable();

// ---- Runs ---------------------------------------------------------------

// The steps of a run that report how far they are.
enum class RunStage { Compressing, Enciphering, Restoring, Extracting };

// Called from a run's long steps with the stage, the bytes done so far and the
// stage's total; may stop the run by throwing Cancelled (what the step was
// writing is removed first, and the run's status is Cancelled). May be empty.
using RunProgress = std::function<void(RunStage stage, int64_t done, int64_t total)>;

struct EncryptRequest {
    std::string source;   // the file to protect ("" with input)
    std::string output;   // the container to write ("" with sink)
    WipedBytes password;  // wiped when the request goes
    int format = SealedFormat;
    int kdfCost = 0;  // format 2: 0 for the default
    bool executable = false;
    bool compress = false;        // compress first (LHA)
    bool deleteSource = false;    // only once the container is on disk
    bool replace = false;         // an existing output may be replaced
    std::string storedName;       // format 2: the name to keep ("" : the source's)
    ByteSource* input = nullptr;  // format 2: read the plaintext from here instead of source
    ByteSink* sink = nullptr;     // format 2: write the container here instead of output
    void* owner = nullptr;        // window handle for the LHA library
};

// Encrypts as asked: compress first, write the container in one pass into a
// temporary file renamed onto the output only when complete, then delete the
// source when asked. A file the run made is removed on every failure.
Outcome Encrypt(const EncryptRequest& request, const RunProgress& progress = {});

struct DecryptRequest {
    std::string container;  // the container ("" with input)
    int format = 0;         // the container's format when the caller inspected it; 0: not known
    WipedBytes password;
    std::string output;       // where to restore; "" beside the container under its stored name
    bool intoFolder = false;  // output is a folder: restore there under the stored name (not with input)
    bool replace = false;     // a file at the restored name may be replaced
    bool extract = false;     // extract a restored ".lzh" beside it
    bool replaceExtracted = false;
    std::vector<std::string> otherInputs;  // files the run read besides the container (a password file)
    ByteSource* input = nullptr;           // format 2: read the container from here (a pipe)
    ByteSink* sink = nullptr;              // format 2: pass the plaintext here, chunk by chunk as each verifies
    void* owner = nullptr;
};

// Restores the stored file; the bytes go into a temporary file renamed into
// place only after the last one verified (format 2). A taken name gives
// OutputExists before anything is written, unless replace.
Outcome Decrypt(const DecryptRequest& request, const RunProgress& progress = {});

// The extraction step of Decrypt on its own, for callers that report it
// themselves: "e" on the restored archive into its folder.
void ExtractRestored(Outcome& outcome, bool replaceExtracted, void* owner, const RunProgress& progress = {});

// True when the name's extension, lower-cased, is ".lzh".
bool IsLzhName(const std::string& name);

struct CheckRequest {
    std::string container;
    int format = 0;  // the container's format when the caller inspected it; 0: not known
    WipedBytes password;
};

// Checks a container without writing anything: format 2 opens every chunk
// and reports damage exactly as Decrypt does; format 1 (which authenticates
// nothing) checks the password and that the file's length fits the header.
// On success storedName and size (the plaintext's) are set.
Outcome Check(const CheckRequest& request, const RunProgress& progress = {});

}  // namespace kagiroku
