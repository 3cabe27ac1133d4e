// The container service: both formats behind one set of calls and one outcome.
#include "app/Containers.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/RunSteps.h"
#include "engine/files/BinaryFile.h"
#include "engine/format1/Container.h"
#include "engine/format/ContainerLayout.h"
#include "engine/crypto/Crypto.h"
#include "engine/files/FileNames.h"
#include "engine/files/FilePlatform.h"
#include "engine/files/FileStream.h"
#include "engine/files/PendingFile.h"
#include "engine/files/Resource.h"
#include "engine/format2/SealedContainer.h"
#include "engine/format/ImageBounds.h"
#include "engine/format/StoredName.h"
#include "engine/text/TextCodec.h"
#include "engine/format1/StoredNameCp932.h"

namespace kagiroku {

namespace {

// A format-1 container holds at least its header, one name byte and one body
// byte; an executable one adds its stub and the two bytes of the stub's size.
constexpr int64_t Format1Smallest = KR1_FIXED_SIZE + 2;
// Width of the stub-size trailer at the very end of an executable format-1 container; Inspect
// reads exactly these bytes to learn the stub's size.
constexpr int64_t StubSizeBytes = KR1_STUB_SIZE_SIZE;

// The service's status for the engine's; Damaged is told apart by its kind
// in FromEngine.
Status StatusOf(EngineStatus status) {
    switch (status) {
    case EngineStatus::Ok: return Status::Success;
    case EngineStatus::PasswordNotStorable: return Status::PasswordNotStorable;
    case EngineStatus::PasswordLength: return Status::PasswordLength;
    case EngineStatus::NameNotStorable:
    case EngineStatus::NameRefused: return Status::NameNotStorable;
    case EngineStatus::NoStubImage: return Status::NoStubImage;
    case EngineStatus::EmptySource: return Status::EmptySource;
    case EngineStatus::FileTooLarge: return Status::FileTooLarge;
    case EngineStatus::OutputExists: return Status::OutputExists;
    case EngineStatus::OutputIsInput: return Status::OutputIsInput;
    case EngineStatus::NotContainer: return Status::NotContainer;
    case EngineStatus::WrongPassword: return Status::WrongPassword;
    case EngineStatus::LengthMismatch: return Status::LengthMismatch;
    case EngineStatus::EndDamaged: return Status::EndDamaged;
    case EngineStatus::HeaderDamaged: return Status::HeaderDamaged;
    case EngineStatus::Damaged: return Status::Damaged;
    case EngineStatus::NewerVersion: return Status::NewerVersion;
    case EngineStatus::UnsupportedParameters: return Status::UnsupportedParameters;
    case EngineStatus::OutOfMemory: return Status::OutOfMemory;
    case EngineStatus::UnsafeStoredName: return Status::UnsafeStoredName;
    case EngineStatus::ExecutableEnd: return Status::ExecutableEnd;
    }
    // An engine status outside the listed cases is reported as Failed rather than mapped to a
    // guessed status.
    return Status::Failed;
}

HeaderPart PartOf(HeaderField field) {
    switch (field) {
    case HeaderField::None: return HeaderPart::None;
    case HeaderField::CutShort: return HeaderPart::CutShort;
    case HeaderField::Version: return HeaderPart::Version;
    case HeaderField::Checksum: return HeaderPart::Checksum;
    case HeaderField::NameBlockSize: return HeaderPart::NameBlockSize;
    case HeaderField::NameBlock: return HeaderPart::NameBlock;
    }
    return HeaderPart::None;
}

InputKind InputOf(RunInput input) {
    switch (input) {
    case RunInput::None: return InputKind::None;
    case RunInput::Source: return InputKind::Source;
    case RunInput::PasswordFile: return InputKind::PasswordFile;
    case RunInput::Container: return InputKind::Container;
    case RunInput::RestoredArchive: return InputKind::RestoredArchive;
    }
    return InputKind::None;
}

// Takes a plain int because the name checks are C-style functions returning KR_NAME_* codes; any
// code not listed becomes Other instead of None, so an unknown refusal is never read as a pass.
NameFault FaultOf(int status) {
    switch (status) {
    case KR_NAME_OK: return NameFault::None;
    case KR_NAME_EMPTY: return NameFault::Empty;
    case KR_NAME_TOO_LONG: return NameFault::TooLong;
    case KR_NAME_ENCODING: return NameFault::Encoding;
    case KR_NAME_DOTS: return NameFault::Dots;
    case KR_NAME_SEPARATOR: return NameFault::Separator;
    case KR_NAME_CONTROL: return NameFault::Control;
    case KR_NAME_BIDI: return NameFault::Bidi;
    case KR_NAME_BOM: return NameFault::Bom;
    case KR_NAME_TRAILING: return NameFault::Trailing;
    case KR_NAME_DEVICE: return NameFault::Device;
    case KR_NAME_RESERVED: return NameFault::Reserved;
    default: return NameFault::Other;
    }
}

// The rule a restore under the stored name applies, for a reader that does
// not write it (check): the stored-name rule the engine gave, then a name
// longer than a file name here; an outcome that passed it stays as it was.
void RefuseUnrestorableName(const EngineResult& opened, Outcome& outcome) {
    // The engine's own name fault wins; only a name the engine accepted is then measured against
    // this system's file-name length. For example, nameStatus KR_NAME_OK with a name
    // os::NameTooLong rejects gives TooLong, while KR_NAME_DOTS is kept as Dots whatever the
    // length.
    const int status = opened.nameStatus != KR_NAME_OK ? opened.nameStatus
                       : os::NameTooLong(opened.name)  ? static_cast<int>(KR_NAME_TOO_LONG)
                                                       : static_cast<int>(KR_NAME_OK);
    if (status == KR_NAME_OK) return;
    outcome.status = Status::UnsafeStoredName;
    outcome.nameFault = FaultOf(status);
    // A refused name reports no checked bytes, so the size of a passed check never accompanies
    // UnsafeStoredName.
    outcome.size = 0;
}

}  // namespace

// Translates one engine result into the service's Outcome. Status, stored name, size and the
// concerned input are always copied. The output path is kept only on success or on the two output
// refusals. Status-specific detail (header part, name fault, end kind, offsets) is filled only for
// the matching failure.
void FromEngine(const EngineResult& result, Outcome& outcome) {
    outcome.status = StatusOf(result.status);
    outcome.storedName = result.name;
    outcome.size = result.size;  // a failure into a sink: the verified bytes that went before it
    outcome.concerns = InputOf(result.input);
    // An IoFailure is recorded only when the engine named a path or a nonzero system code, so an
    // all-default system field leaves io untouched.
    if (!result.system.path.empty() || result.system.code != 0)
        outcome.io = IoFailure{result.system.code, result.system.path, result.system.operation};
    // OutputExists and OutputIsInput keep outputPath so a front end can name the file that is
    // taken or clashes.
    if (result.Ok() || result.status == EngineStatus::OutputExists || result.status == EngineStatus::OutputIsInput) {
        if (!result.outputPath.empty()) outcome.output = result.outputPath;
        return;
    }
    if (result.status == EngineStatus::HeaderDamaged) outcome.headerPart = PartOf(result.headerField);
    if (result.status == EngineStatus::UnsafeStoredName || result.status == EngineStatus::NameRefused)
        outcome.nameFault = FaultOf(result.nameStatus);
    if (result.status == EngineStatus::ExecutableEnd) {
        outcome.format = SealedFormat;
        outcome.endKind = result.damage == DamageKind::CutShort        ? EndKind::CutShort
                          : result.damage == DamageKind::BytesAppended ? EndKind::Appended
                                                                       : EndKind::Changed;
        outcome.offset = result.offset;
        outcome.appended = result.appended;
    }
    if (result.status == EngineStatus::Damaged) {
        outcome.offset = result.offset;
        outcome.verifiedEnd = result.verifiedEnd;
        // A changed piece this near the end may have been cut rather than
        // changed: where the data ends lets the reader judge.
        if (result.damage != DamageKind::Changed || result.dataEnd - result.offset <= KR2_SEALED_CHUNK_SIZE)
            outcome.dataEnd = result.dataEnd;
        // StatusOf gave Damaged; the damage kind splits it into CutShort or TrailingData, and a
        // plain Changed stays Damaged.
        if (result.damage == DamageKind::CutShort) outcome.status = Status::CutShort;
        if (result.damage == DamageKind::BytesAppended) outcome.status = Status::TrailingData;
    }
}

namespace {

IoFailure FromIoError(const IoError& error) { return {error.Code(), error.Path(), error.Operation()}; }

// Runs one step of the service: an IoError becomes IoFailure (FileTooLarge
// for a format's size limit), a Cancelled becomes Cancelled.
template <typename Step>
void Guarded(Outcome& outcome, Step step) {
    try {
        step();
    } catch (const IoError& error) {
        if (error.Code() == IoFormatLimit) {
            outcome.status = Status::FileTooLarge;
            return;
        }
        outcome.status = Status::IoFailure;
        outcome.io = FromIoError(error);
    } catch (const Cancelled&) {
        outcome.status = Status::Cancelled;
    }
}

// Drops every byte: a check opens every chunk and keeps nothing.
class NullSink : public ByteSink {
public:
    void Write(const std::uint8_t*, std::size_t) override {}
};

// A cost of 0 in the request means the format-2 default; any other value is passed on unchanged.
int KdfCostOf(const EncryptRequest& request) { return request.kdfCost == 0 ? KR2_LOGN_DEFAULT : request.kdfCost; }

// The checks of a format that the engine would report as one code, told apart
// before anything is written.
bool RefusedInputs(const EncryptRequest& request, Outcome& outcome) {
    // Only a password the format cannot store at all is refused here; other fit results are left
    // to the engine.
    if (FitPassword(request.password.bytes, request.format, false) == PasswordFit::NotStorable) {
        outcome.status = Status::PasswordNotStorable;
        return true;
    }
    // With no storedName the source's file name is used; an empty result, as with an empty source,
    // skips the name check entirely.
    const std::string name = request.storedName.empty() ? ExtractFileName(request.source) : request.storedName;
    if (!name.empty() && !NameFits(name, request.format)) {
        outcome.status = Status::NameNotStorable;
        return true;
    }
    return false;
}

// Format 2 through a pipe, or from a pipe into a file.
void EncryptStream(const EncryptRequest& request, const RunProgress& progress, Outcome& outcome) {
    const ProgressCallback report = ForStage(progress, RunStage::Enciphering);
    const std::string name = request.storedName.empty() ? ExtractFileName(request.source) : request.storedName;
    BinaryFile file;
    // Declared after file so it is destroyed first; the FileSource reads through file and must not
    // outlive it.
    std::unique_ptr<FileSource> fromFile;
    ByteSource* input = request.input;
    if (!input) {
        file.OpenRead(request.source);
        fromFile.reset(new FileSource(file));
        input = fromFile.get();
    }
    // Writing into a caller's sink creates no file, so there is no existence check and no pending
    // file.
    if (request.sink) {
        FromEngine(SealStream(*input, *request.sink, request.password.bytes, name, KdfCostOf(request), report),
                   outcome);
        return;
    }
    // The taken-name test comes before the PendingFile is made, so OutputExists leaves nothing on
    // disk.
    if (!request.replace && NameTaken(request.output)) {
        outcome.status = Status::OutputExists;
        return;
    }
    PendingFile pending(request.output);
    FileSink out(pending.File());
    const EngineResult sealed = SealStream(*input, out, request.password.bytes, name, KdfCostOf(request), report);
    // A stop asked for while the file was synced still wins over the rename.
    if (sealed.Ok())
        pending.Commit(request.replace, [&] {
            // The last progress report gives the sealed size as both done and total. Since it runs
            // inside Commit, a Cancelled thrown from progress still stops the rename and reaches
            // Guarded.
            if (progress) progress(RunStage::Enciphering, sealed.size, sealed.size);
        });
    FromEngine(sealed, outcome);
}

// Three routes: pipe to sink via OpenStream, the container file to a sink via DecryptSealedTo, or
// the pipe into a pending file. Decrypt calls this only when input or sink is set, so the last
// route always has an input.
void DecryptStream(const DecryptRequest& request, const RunProgress& progress, Outcome& outcome) {
    const ProgressCallback report = ForStage(progress, RunStage::Restoring);
    outcome.format = SealedFormat;
    // Tells the reader that size counts verified plaintext already passed on, which holds even on
    // a failure.
    outcome.toStream = request.sink != nullptr;
    if (request.input && request.sink) {
        FromEngine(OpenStream(*request.input, *request.sink, request.password.bytes, report), outcome);
        return;
    }
    if (request.sink) {
        FromEngine(DecryptSealedTo(request.container, request.password.bytes, *request.sink, report), outcome);
        return;
    }
    if (!request.replace && NameTaken(request.output)) {
        outcome.status = Status::OutputExists;
        outcome.output = request.output;
        return;
    }
    PendingFile pending(request.output);
    FileSink out(pending.File());
    const EngineResult opened = OpenStream(*request.input, out, request.password.bytes, report);
    if (opened.Ok())
        pending.Commit(request.replace, [&] {
            if (progress) progress(RunStage::Restoring, opened.size, opened.size);
        });
    FromEngine(opened, outcome);
    if (outcome.Ok()) outcome.output = request.output;
}

}  // namespace

// ---- Inspect ----------------------------------------------------------------

namespace {

// Read callback handed to kr_executable_end with the open BinaryFile as context; it returns 1 only
// when all n bytes at offset were read, 0 on a short read.
int ReadForBounds(void* context, uint64_t offset, unsigned char* bytes, uint32_t n) {
    BinaryFile& file = *static_cast<BinaryFile*>(context);
    file.Seek(static_cast<int64_t>(offset));
    return file.Read(bytes, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
}

}  // namespace

// A name that is not an executable's returns false without opening the file. Otherwise OpenRead
// may raise IoError, which callers either let through (Inspect) or catch with Guarded.
bool ExecutableEndDamaged(const std::string& path, Outcome& outcome) {
    if (!IsExecutableContainerName(path)) return false;
    BinaryFile file;
    file.OpenRead(path);
    uint32_t image = 0;
    uint64_t at = 0, count = 0;
    const int kind = kr_executable_end(ReadForBounds, &file, static_cast<uint64_t>(file.Size64()), &image, &at, &count);
    // An end the checker cannot judge, or one that is intact, leaves outcome untouched.
    if (kind == KR_END_UNKNOWN || kind == KR_END_IN_PLACE) return false;
    // The magic behind the image tells the format, when it is there.
    unsigned char magic[KR2_MAGIC_SIZE] = {};
    file.Seek(image);
    const int32_t got = file.Read(magic, KR2_MAGIC_SIZE);
    // A short read near the file's end gives a shorter string that matches neither magic, so the
    // format stays 0.
    const std::string found(reinterpret_cast<const char*>(magic), got > 0 ? static_cast<std::size_t>(got) : 0);
    outcome.format = found == std::string(KR2_MAGIC, KR2_MAGIC_SIZE)   ? SealedFormat
                     : found == std::string(KR1_MAGIC, KR1_MAGIC_SIZE) ? OriginalFormat
                                                                       : 0;
    outcome.status = Status::ExecutableEnd;
    // A change that is neither a cut nor an append is placed by its offset. One lying before image
    // + KR2_MAGIC_SIZE, such as at image itself, hit the container's magic (StartChanged);
    // anything later is Changed.
    outcome.endKind = kind == KR_END_CUT            ? EndKind::CutShort
                      : kind == KR_END_APPENDED     ? EndKind::Appended
                      : at < image + KR2_MAGIC_SIZE ? EndKind::StartChanged
                                                    : EndKind::Changed;
    outcome.offset = static_cast<int64_t>(at);
    outcome.appended = static_cast<int64_t>(count);
    return true;
}

// Order matters: a damaged executable end answers before any format probe. A format-2 file is
// judged by its clear header. Format 1 must first pass size and stub-trailer bounds before the
// probe opens it.
ContainerInfo Inspect(const std::string& path) {
    ContainerInfo info;
    {
        Outcome damaged;
        if (ExecutableEndDamaged(path, damaged)) {
            info.status = damaged.status;
            info.format = damaged.format;
            info.executable = true;
            info.refusal = damaged;
            return info;
        }
    }
    bool executable = false;
    // IsSealedContainer also reports through its reference whether the container sits behind a
    // stub.
    if (IsSealedContainer(path, executable)) {
        info.format = SealedFormat;
        info.executable = executable;
        info.derivesKey = TraitsOf(SealedFormat).derivesKey;
        SealedHeaderInfo header;
        const EngineResult read = ReadSealedHeader(path, header);
        info.status = Status::Success;
        if (!read.Ok()) {
            // What was found, as a run would tell it.
            Outcome refused;
            FromEngine(read, refused);
            refused.format = SealedFormat;
            info.status = refused.status;
            info.refusal = refused;
        }
        // The scrypt parameters are copied even from a refused header, so a front end can show
        // them; the plaintext size only from a sound one.
        info.kdfCost = header.logN;
        info.kdfR = header.r;
        info.kdfP = header.p;
        if (read.Ok()) info.storedSize = header.plainSize;
        return info;
    }
    BinaryFile file;
    file.OpenRead(path);
    const int64_t size = file.Size64();
    info.status = Status::NotContainer;
    // Beyond format 1's size limit the file cannot be a format-1 container, so it is NotContainer
    // with outOfRange set, without reading it.
    if (size > TraitsOf(OriginalFormat).sizeLimit) {
        info.outOfRange = true;
        return info;
    }
    if (IsExecutableContainerName(path)) {
        if (size < StubSizeBytes) {
            info.outOfRange = true;
            return info;
        }
        unsigned char trailer[StubSizeBytes];
        file.Seek(size - StubSizeBytes);
        file.ReadExact(trailer, StubSizeBytes);
        // Example: a 1000-byte file whose trailer says 1000, or 0, cannot hold a stub plus a
        // container, so it is an ordinary program.
        const int64_t stub = kr_stub_size(trailer);
        if (stub == 0 || stub >= size) {
            info.status = Status::NotContainerProgram;
            return info;
        }
        // What follows the stub must still hold the smallest format-1 container plus the trailer
        // itself; a smaller remainder is outOfRange.
        if (size - stub < Format1Smallest + StubSizeBytes) {
            info.outOfRange = true;
            return info;
        }
    } else if (size < Format1Smallest) {
        info.outOfRange = true;
        return info;
    }
    // Closed before the probe, which opens the path on its own.
    file.Close();
    // The probe's test mode: the magic alone, without the password.
    const EngineResult probed = ProbeContainer(path, TestModePassword);
    if (probed.Ok()) {
        info.status = Status::Success;
        info.format = OriginalFormat;
        info.executable = probed.executable;
    } else if (probed.status == EngineStatus::LengthMismatch) {
        // A length that does not fit the header marks an ordinary program; any other probe failure
        // leaves NotContainer.
        info.status = Status::NotContainerProgram;
    }
    return info;
}

// ---- Format rules -------------------------------------------------------

NameFault StoredNameFault(const std::string& name, int format) {
    // Views the string's bytes as unsigned for the C-style name checks.
    const auto bytes = [](const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); };
    // A name written from now on is the same file on every system.
    if (format == SealedFormat) return FaultOf(kr_portable_name_status(bytes(name), name.size(), KR2_MAX_NAME));
    std::string cp932;
    if (!ToContainerText(name, cp932)) return NameFault::Encoding;
    return FaultOf(kr_stored_name_status_cp932(bytes(cp932), cp932.size(), KR1_MAX_NAME));
}

// The fixed password and salt only give scrypt its work; the derived bytes are discarded and only
// the elapsed steady-clock time is returned.
double GuessSeconds(int kdfCost) {
    const std::uint8_t salt[KR2_SALT_SIZE] = {};
    std::uint8_t out[KR2_DERIVED_SIZE];
    const auto start = std::chrono::steady_clock::now();
    crypto::Scrypt("a guess", salt, sizeof salt, kdfCost, KR2_SCRYPT_R, KR2_SCRYPT_P, out, sizeof out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool IsExecutableName(const std::string& path) { return IsExecutableContainerName(path); }

bool StubImageAvailable() {
    std::string image;
    // The whole image is loaded only to learn whether it can be; the copy is dropped on return.
    return LoadStubImage(image);
}

// ---- Runs ---------------------------------------------------------------

Outcome Encrypt(const EncryptRequest& request, const RunProgress& progress) {
    Outcome outcome;
    // Format and container are set first so an early refusal still names them; a sink leaves
    // container empty.
    outcome.format = request.format;
    outcome.container = request.sink ? std::string() : request.output;
    if (RefusedInputs(request, outcome)) return outcome;
    // Either a pipe input or a sink takes the streaming path, which only a format with the streams
    // trait supports.
    if (request.input || request.sink) {
        if (!TraitsOf(request.format).streams) {
            outcome.status = Status::Unsupported;
            return outcome;
        }
        Guarded(outcome, [&] { EncryptStream(request, progress, outcome); });
        // The output is named only when a file was written, never for a sink.
        if (outcome.Ok() && !request.sink) outcome.output = request.output;
        return outcome;
    }
    EncryptOptions options;
    options.makeExecutable = request.executable;
    options.compressFirst = request.compress;
    options.deleteSource = request.deleteSource;
    options.format = request.format;
    options.kdfCost = KdfCostOf(request);
    options.replaceExisting = request.replace;
    options.storedName = request.storedName;
    Guarded(outcome, [&] {
        // RunEncryption's outcome replaces the whole prefilled one; if it throws instead, Guarded
        // marks the prefilled outcome.
        outcome =
            RunEncryption(request.source, request.output, request.password.bytes, options, request.owner, progress);
    });
    return outcome;
}

Outcome Decrypt(const DecryptRequest& request, const RunProgress& progress) {
    Outcome outcome;
    outcome.container = request.container;
    // Guarded turns a failure to open the container into IoFailure, and that, like a damaged end,
    // ends the run before any format is read.
    Guarded(outcome, [&] { ExecutableEndDamaged(request.container, outcome); });
    if (outcome.status == Status::ExecutableEnd || outcome.status == Status::IoFailure) return outcome;
    if (request.input || request.sink) {
        Guarded(outcome, [&] {
            // A pipe input can only be format 2; otherwise the caller's known format is trusted,
            // and only when it is 0 is the file inspected.
            const int format = request.input         ? SealedFormat
                               : request.format != 0 ? request.format
                                                     : Inspect(request.container).format;
            outcome.format = format;
            if (format == 0) {
                outcome.status = Status::NotContainer;
                return;
            }
            if (!TraitsOf(format).streams) {
                outcome.status = Status::Unsupported;
                return;
            }
            DecryptStream(request, progress, outcome);
        });
        return outcome;
    }
    DecryptOptions options;
    options.extract = request.extract;
    options.replaceExisting = request.replace;
    options.replaceExtracted = request.replaceExtracted;
    options.knownFormat = request.format;
    options.otherInputs = request.otherInputs;
    (request.intoFolder ? options.folder : options.target) = request.output;
    Guarded(outcome, [&] {
        outcome = RunDecryption(request.container, request.password.bytes, options, request.owner, progress);
    });
    return outcome;
}

Outcome Check(const CheckRequest& request, const RunProgress& progress) {
    Outcome outcome;
    outcome.container = request.container;
    Guarded(outcome, [&] {
        // A format-2 header the caller has seen is read again by the engine,
        // which refuses it as Inspect does.
        ContainerInfo info;
        // Prefilled as a sound header of the caller's format, so Inspect runs only when the format
        // is unknown.
        info.format = request.format;
        info.status = Status::Success;
        // A damaged executable end fills outcome and ends the check before any password is tried.
        if (ExecutableEndDamaged(request.container, outcome)) return;
        if (request.format == 0) info = Inspect(request.container);
        outcome.format = info.format;
        // Stops on no container, or on a format-2 header Inspect refused, answering with Inspect's
        // status.
        if (!info.IsContainer() || (info.format == SealedFormat && info.status != Status::Success)) {
            outcome.status = info.status;
            return;
        }
        if (info.format == SealedFormat) {
            // Every chunk is decrypted and verified, and its plaintext is dropped.
            NullSink nothing;
            const EngineResult opened = DecryptSealedTo(request.container, request.password.bytes, nothing,
                                                        ForStage(progress, RunStage::Restoring));
            FromEngine(opened, outcome);
            // The name is refused as a restore under it refuses it.
            if (outcome.Ok()) RefuseUnrestorableName(opened, outcome);
            return;
        }
        const EngineResult probed = ProbeContainer(request.container, request.password.bytes);
        outcome.format = OriginalFormat;
        // A probe in test mode checked only the magic, so success means the password was never
        // tested.
        if (request.password.bytes == TestModePassword && probed.Ok()) {
            // The probe's test mode: the password was not looked at.
            outcome.status = Status::PasswordUncheckable;
            outcome.executable = probed.executable;
            return;
        }
        FromEngine(probed, outcome);
        // A name no reader restores is refused as Decrypt refuses it.
        std::string stored;
        // The format-1 name must convert to container text and pass IsSafeStoredName; a failed
        // check clears the name and size so nothing of a refused name is reported.
        if (outcome.Ok() && (!ToContainerText(probed.name, stored) || !IsSafeStoredName(stored))) {
            outcome.status = Status::UnsafeStoredName;
            outcome.storedName.clear();
            outcome.size = 0;
        }
    });
    return outcome;
}

}  // namespace kagiroku
