// Format 2's file entry points: probing, sealing a file into a container and
// restoring it, each output by way of a temporary file beside it.
#include "engine/format2/SealedContainer.h"

#include "engine/core/Random.h"
#include "engine/files/FileNames.h"
#include "engine/files/FilePlatform.h"
#include "engine/files/PendingFile.h"
#include "engine/files/Resource.h"
#include "engine/format/RestoreTarget.h"
#include "engine/format/StoredName.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {

namespace sealed {

namespace {

// Locates the container and makes every check that needs no key; with a
// password, goes on to the name. result receives the status and what it found.
void OpenFile(const std::string& path, const std::string* password, OpenedFile& f, EngineResult& result) {
    // A password that is not valid UTF-8 is refused before the file is even opened.
    // ReadSealedHeader passes nullptr, so this check and the key are both skipped.
    if (password && !PasswordUsable(*password)) {
        result.status = EngineStatus::PasswordNotStorable;
        return;
    }
    f.file.OpenRead(path);
    // Locate gives the container's [start, end) without the stub and trailer. Anything that fits
    // neither the plain nor the executable layout is NotContainer.
    if (!Locate(f.file, f.span)) {
        result.status = EngineStatus::NotContainer;
        return;
    }
    f.file.Seek(f.span.start);
    // The source is bounded to the span's length, so an executable container's trailer is never
    // read as chunk data. The Opener takes span.start as its base, so every offset it reports is
    // an offset in the file.
    f.source.reset(new FileSource(f.file, f.span.end - f.span.start));
    f.opener.reset(new Opener(f.span.start));
    f.info.executable = f.span.executable;
    result.status = f.opener->ReadUpToKey(*f.source, f.info, result);
    if (!result.Ok()) return;
    // The size tells whether the last piece can be a chunk (a tag at least).
    const int64_t payload = f.span.end - f.opener->FirstChunk();
    f.info.plainSize = PlainSize(payload);
    if (f.info.plainSize < 0) {
        const int64_t pieces = (payload + SealedChunkSize - 1) / static_cast<int64_t>(SealedChunkSize);
        result.status = EngineStatus::Damaged;
        result.damage = DamageKind::CutShort;
        result.offset = f.opener->FirstChunk() + (pieces - 1) * static_cast<int64_t>(SealedChunkSize);
        result.dataEnd = f.span.end;
        return;
    }
    // Deriving the key happens only here, with a password. The result can be UnsafeStoredName
    // while f.nameUtf8 still holds the name.
    if (password) result.status = f.opener->OpenName(*password, f.nameUtf8, result);
}

// The stored name as the platform's text; UnsafeStoredName when it cannot be one.
EngineStatus PlatformName(const std::string& utf8, std::string& name) {
    // Both a failed conversion and a name the platform rejects give the same status.
    if (!FromUtf8Text(utf8, name) || !IsSafeSystemName(name)) return EngineStatus::UnsafeStoredName;
    return EngineStatus::Ok;
}

}  // namespace

void OpenFileToName(const std::string& path, const std::string& password, OpenedFile& f, EngineResult& result,
                    bool named) {
    OpenFile(path, &password, f, result);
    // A name refused by the stored-name rule is handed back raw, in UTF-8, with no conversion. It
    // stops being a failure only when the output path is the caller's own.
    if (result.status == EngineStatus::UnsafeStoredName && result.nameStatus != KR_NAME_OK) {
        result.name = f.nameUtf8;
        if (!named) result.status = EngineStatus::Ok;
        return;
    }
    // A name that passes the rule can still fail as platform text. That failure is cleared below
    // in the same case.
    if (result.Ok()) result.status = PlatformName(f.nameUtf8, result.name);
    if (result.status == EngineStatus::UnsafeStoredName && !named) result.status = EngineStatus::Ok;
}

EngineResult SealFile(const InputFile& source, const std::string& outputPath, const std::string& password,
                      const SealOptions& options, bool replace, const std::uint8_t* salt, const std::uint8_t* prefix,
                      const ProgressCallback& progress) {
    EngineResult result;
    std::string nameUtf8;
    // An empty storedName falls back to the file name in the source's path.
    const std::string name = options.storedName.empty() ? ExtractFileName(source.path) : options.storedName;
    // Besides the status, this fills nameUtf8 and result.nameStatus.
    result.status = CheckSealInputs(password, name, options.logN, nameUtf8, result);
    if (result.Ok() && IsInputFile(source, outputPath)) {
        result.status = EngineStatus::OutputIsInput;
        result.input = RunInput::Source;
    }
    if (result.Ok() && options.executable && options.logN > KR2_LOGN_EXE_MAX)
        result.status = EngineStatus::UnsupportedParameters;
    std::string stub;
    // The stub is loaded only for an executable container. Its size must fit in 0xFFFF because a
    // two-byte trailer is what tells where the container starts.
    if (result.Ok() && options.executable && (!LoadStubImage(stub) || stub.size() > 0xFFFF))
        result.status = EngineStatus::NoStubImage;
    // Every refusal happens here, before any output file is created.
    if (!result.Ok()) return result;

    BinaryFile input;
    input.OpenInput(source);
    const int64_t total = input.Size64();
    FileSource plain(input);
    PendingFile pending(outputPath);
    FileSink sink(pending.File());
    const SealInputs in{&password, &nameUtf8, options.logN, salt, prefix, options.executable ? &stub : nullptr};
    result = Seal(plain, sink, in, total, progress, true);
    if (!result.Ok()) return result;
    // The temporary file takes outputPath only after Seal succeeded.
    pending.Commit(replace, FinalReport(progress, total, total));
    result.outputPath = outputPath;
    // The name reported is the platform text, not nameUtf8.
    result.name = name;
    return result;
}

}  // namespace sealed

using namespace sealed;

bool IsSealedContainer(const std::string& path, bool& executable) {
    BinaryFile file;
    file.OpenRead(path);
    Span span;
    // Only the layout is checked here; the header's version and check value are not read.
    if (!Locate(file, span)) return false;
    executable = span.executable;
    return true;
}

EngineResult ReadSealedHeader(const std::string& path, SealedHeaderInfo& info) {
    OpenedFile f;
    EngineResult result;
    OpenFile(path, nullptr, f, result);
    // Copied even on failure. Fields not yet read keep their defaults, and plainSize stays -1.
    info = f.info;
    return result;
}

EngineResult EncryptSealed(const InputFile& source, const std::string& outputPath, const std::string& password,
                           const SealOptions& options, bool replace, const ProgressCallback& progress) {
    std::uint8_t salt[KR2_SALT_SIZE], prefix[KR2_NONCE_PREFIX_SIZE];
    // A fresh salt and nonce prefix are drawn for every container; SealFile itself takes them as
    // given.
    RandomBytes(salt, sizeof salt);
    RandomBytes(prefix, sizeof prefix);
    return SealFile(source, outputPath, password, options, replace, salt, prefix, progress);
}

EngineResult DecryptSealed(const std::string& path, const std::string& password, const std::string& targetPath,
                           bool replace, const ProgressCallback& progress, const std::string& folder,
                           const std::string& passwordFile) {
    EngineResult result;
    OpenedFile f;
    // The stored name is treated as a file name only when no targetPath is given.
    OpenFileToName(path, password, f, result, targetPath.empty());
    if (result.Ok() && targetPath.empty() && os::NameTooLong(f.nameUtf8)) {
        // Allowed by the format, but no file here can have it: said as such.
        result.status = EngineStatus::UnsafeStoredName;
        result.nameStatus = KR_NAME_TOO_LONG;
    }
    if (!result.Ok()) return result;
    // On success this sets result.outputPath, which is the name the temporary file is committed
    // to.
    result.status = TakeRestoreTarget(path, targetPath, folder, result.name, replace, result, passwordFile);
    if (!result.Ok()) return result;
    PendingFile pending(result.outputPath);
    EngineResult chunks =
        WithName(f.opener->OpenChunksAt(*f.source, pending.File(), f.info.plainSize, progress), result);
    if (!chunks.Ok()) {
        // Damaged output is dropped, and size is zeroed because nothing was restored.
        pending.Abandon();
        chunks.size = 0;
        chunks.dataEnd = f.span.end;
        return chunks;
    }
    pending.Commit(replace, FinalReport(progress, chunks.size, f.info.plainSize < 0 ? chunks.size : f.info.plainSize));
    return chunks;
}

EngineResult DecryptSealedTo(const std::string& path, const std::string& password, ByteSink& out,
                             const ProgressCallback& progress) {
    EngineResult result;
    OpenedFile f;
    // Output goes to a sink, so an unsafe stored name is never a refusal here.
    OpenFileToName(path, password, f, result, false);
    if (!result.Ok()) return result;
    EngineResult chunks = WithName(f.opener->OpenChunks(*f.source, out, f.info.plainSize, progress, true), result);
    // Unlike DecryptSealed, size is kept, because those bytes have already gone to out.
    if (!chunks.Ok()) chunks.dataEnd = f.span.end;
    return chunks;
}

}  // namespace kagiroku
