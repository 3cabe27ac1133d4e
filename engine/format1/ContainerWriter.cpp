// The format-1 writer: the container in one pass, from the source to its final name.
#include "engine/format1/Container.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

#include "engine/format1/Cipher.h"
#include "engine/format/ContainerLayout.h"
#include "engine/core/SecretMemory.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/files/FileStream.h"
#include "engine/files/PendingFile.h"
#include "engine/files/Resource.h"
#include "engine/text/TextCodec.h"
#include "engine/files/PieceRun.h"
#include "engine/format1/StoredNameCp932.h"

namespace kagiroku {

namespace {

// The body is read and handed to the file this many blocks at a time.
constexpr std::size_t BlocksPerWrite = 24;

// The stored name: the name part of the source, in CP932, cut to 255 bytes.
bool StoredName(const std::string& sourcePath, std::string& name) {
    if (!ToContainerText(ExtractFileName(sourcePath), name)) return false;
    if (name.size() > KR1_MAX_NAME) name.resize(KR1_MAX_NAME);
    return true;
}

void WriteByte(BinaryFile& file, std::uint8_t value) { file.Write(&value, 1); }

// Writes Magic, FormatByte, KeyCheck, NameLength and Name.
void WriteHeader(BinaryFile& out, const std::string& key, const std::string& name) {
    out.Write(KR1_MAGIC, KR1_MAGIC_SIZE);
    WriteByte(out, KR1_FORMAT_BYTE);
    std::uint8_t keyCheck[KR1_KEYCHECK_SIZE];
    std::copy_n(KR1_MAGIC, KR1_MAGIC_SIZE, keyCheck);
    EncipherAndWrite(out, key, keyCheck, KR1_KEYCHECK_SIZE);
    WriteByte(out, static_cast<std::uint8_t>(name.size()));
    std::vector<std::uint8_t> copy(name.begin(), name.end());
    EncipherAndWrite(out, key, copy.data(), static_cast<int32_t>(copy.size()));
}

// The container thrown out as it grows past what the format holds.
struct TooLarge {};

// Before the output is created, and again while a source of unknown size is
// read: the whole container must stay below 2 GiB.
void CheckSize(int64_t stub, const std::string& name, int64_t body) {
    // The trailer's StubSize follows a stub of more than two bytes.
    const int64_t total =
        stub + (stub > 2 ? KR1_EXE_FIXED_SIZE : KR1_FIXED_SIZE) + static_cast<int64_t>(name.size()) + body;
    if (total > KR1_MAX_SIZE) throw TooLarge();
}

// The key (the password's CP932 bytes) and the stored name, or what refuses
// them before anything is written.
EngineStatus KeyAndName(const std::string& password, const std::string& namedAs, std::string& key, std::string& name) {
    if (!ToContainerText(password, key)) return EngineStatus::PasswordNotStorable;
    if (!StoredName(namedAs, name)) return EngineStatus::NameNotStorable;
    if (key.size() > KR1_MAX_PASSWORD) return EngineStatus::PasswordLength;
    // A name no reader would restore is refused before anything is written.
    if (!IsSafeStoredName(name)) return EngineStatus::NameRefused;
    return EngineStatus::Ok;
}

EngineResult WriteOnePass(const InputFile& sourceFile, const std::string& outputPath, const std::string& password,
                          bool executable, bool replace, const ProgressCallback& progress,
                          const std::string& storedName) {
    EngineResult result;
    WipedBytes key;
    key.Lock(KR1_MAX_PASSWORD + 1);
    std::string name;
    result.status = KeyAndName(password, storedName.empty() ? sourceFile.path : storedName, key.bytes, name);
    if (!result.Ok()) return result;
    if (IsInputFile(sourceFile, outputPath)) {
        result.status = EngineStatus::OutputIsInput;
        result.input = RunInput::Source;
        return result;
    }
    std::string stub;
    // StubSize has 16 bits.
    if (executable && (!LoadStubImage(stub) || stub.size() > KR1_MAX_STUB)) return Refused(EngineStatus::NoStubImage);
    BinaryFile source;
    source.OpenInput(sourceFile);
    // A file whose size reads 0 may still hold bytes (/proc): it is read to
    // its end, and its size is known only then.
    const int64_t statedSize = source.Size64();
    const bool sized = statedSize > 0;
    // The whole size is known before anything is written: nothing is made
    // for a container that would reach 2 GiB.
    CheckSize(static_cast<int64_t>(stub.size()), name, statedSize);
    if (!replace && NameTaken(outputPath)) {
        result.status = EngineStatus::OutputExists;
        result.outputPath = outputPath;
        return result;
    }
    // The first byte is read before anything is made: an empty source makes nothing.
    FileSource input(source);
    std::uint8_t first = 0;
    if (input.Read(&first, 1) == 0) return Refused(EngineStatus::EmptySource);

    PendingFile pending(outputPath);
    BinaryFile& out = pending.File();
    if (!stub.empty()) out.Write(stub.data(), static_cast<int32_t>(stub.size()));
    WriteHeader(out, key.bytes, name);
    // The body: two threads at once each read a piece in turn, encipher it
    // and write it at its place in the file.
    const int64_t bodyStart = out.Size64();
    constexpr std::size_t PieceSize = BlocksPerWrite * BlockSize;
    AfterLead body(&first, 1, input);
    PieceRun pieces(body, PieceSize);
    std::atomic<int64_t> done{0};
    pieces.Run(
        [&](const PieceRun::Piece& piece) {
            const int64_t at = static_cast<int64_t>(piece.index * PieceSize);
            // Of a source of no stated size, the body up to this piece's end must still fit.
            if (!sized) CheckSize(static_cast<int64_t>(stub.size()), name, at + static_cast<int64_t>(piece.size));
            for (std::size_t block = 0; block < piece.size; block += BlockSize)
                EncipherBlock(key.bytes, piece.data + block,
                              static_cast<int32_t>(std::min<std::size_t>(BlockSize, piece.size - block)));
            out.WriteAt(piece.data, static_cast<int32_t>(piece.size), bodyStart + at);
            done += static_cast<int64_t>(piece.size);
            return piece.size;
        },
        [&](int64_t now) {
            if (progress) progress(now, sized ? statedSize : now);
        });
    // A source that changed size while it was read would give a container
    // whose trailer does not match the body.
    if (sized && done != statedSize) throw IoError(IoReadBeyondEnd);
    const int64_t bodySize = done;
    out.Seek(bodyStart + bodySize);
    WriteByte(out, static_cast<std::uint8_t>(key.bytes.size() & 0xFF));
    if (stub.size() > 2) {
        const std::uint8_t trailer[KR1_STUB_SIZE_SIZE] = {static_cast<std::uint8_t>(stub.size() & 0xFF),
                                                          static_cast<std::uint8_t>((stub.size() >> 8) & 0xFF)};
        out.Write(trailer, KR1_STUB_SIZE_SIZE);
    }
    result.size = out.Size64();
    pending.Commit(replace, FinalReport(progress, bodySize, bodySize));
    result.outputPath = outputPath;
    return result;
}

}  // namespace

bool IsExecutableContainerName(const std::string& path) { return SameExtension(ExtractFileExt(path), ".exe"); }

EngineResult EncryptContainer(const InputFile& source, const std::string& outputPath, const std::string& password,
                              bool executable, bool replace, const ProgressCallback& progress,
                              const std::string& storedName) {
    try {
        return WriteOnePass(source, outputPath, password, executable, replace, progress, storedName);
    } catch (const TooLarge&) {
        // The temporary file went as the exception left the writer.
        return Refused(EngineStatus::FileTooLarge);
    }
}

}  // namespace kagiroku
