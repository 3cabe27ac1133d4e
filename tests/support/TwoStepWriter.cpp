// The two-step format-1 writer: body temp file, stub temp file, assembly.
#include "tests/support/TwoStepWriter.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/files/BinaryFile.h"
#include "engine/format1/Cipher.h"
#include "engine/format/ContainerLayout.h"
#include "engine/core/SecretMemory.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/text/TextCodec.h"
#include "engine/format1/StoredNameCp932.h"

namespace kagiroku {

namespace {

// Progress is reported about once per MiB.
constexpr int32_t ProgressEvery = 100;
// AppendFile copies in steps of this size when someone watches the progress.
constexpr int64_t ProgressStep = 8 << 20;

// The stored name as the original program took it: the source's name in
// CP932, its first 255 bytes.
bool StoredName(const std::string& sourcePath, std::string& name) {
    std::string whole;
    if (!ToContainerText(ExtractFileName(sourcePath), whole)) return false;
    name = whole.substr(0, KR1_MAX_NAME);
    return true;
}

// The header assembled whole at its offsets, by the byte-at-a-time reference
// cipher (not the writer's own steps): Magic, FormatByte, KeyCheck (the magic,
// enciphered as a block of its own), NameLength, Name (one block of its own).
std::vector<std::uint8_t> Header(const std::string& key, const std::string& name) {
    std::vector<std::uint8_t> header(KR1_NAME_OFFSET + name.size());
    std::copy_n(KR1_MAGIC, KR1_MAGIC_SIZE, header.begin());
    header[KR1_FORMAT_BYTE_OFFSET] = KR1_FORMAT_BYTE;
    std::copy_n(KR1_MAGIC, KR1_KEYCHECK_SIZE, header.begin() + KR1_KEYCHECK_OFFSET);
    EncipherBlockScalar(key, header.data() + KR1_KEYCHECK_OFFSET, KR1_KEYCHECK_SIZE);
    header[KR1_NAME_LENGTH_OFFSET] = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), header.begin() + KR1_NAME_OFFSET);
    EncipherBlockScalar(key, header.data() + KR1_NAME_OFFSET, static_cast<int32_t>(name.size()));
    return header;
}

int64_t SizeOfFile(const std::string& path) {
    BinaryFile file;
    file.OpenRead(path);
    return file.Size();
}

// Copies the whole file at sourcePath to output's position; returns output's size after.
int32_t AppendFile(BinaryFile& output, const std::string& sourcePath, const ProgressCallback& progress = {}) {
    BinaryFile source;
    source.OpenRead(sourcePath);
    const int64_t total = source.Size();
    // Read and written in pieces of a batch, reported every ProgressStep.
    std::vector<std::uint8_t> piece(64 << 10);
    int64_t done = 0;
    for (;;) {
        int64_t step = 0;
        while (step < ProgressStep) {
            const auto want = static_cast<int32_t>(std::min<int64_t>(piece.size(), ProgressStep - step));
            const int32_t n = source.Read(piece.data(), want);
            if (n == 0) break;
            output.Write(piece.data(), n);
            step += n;
        }
        if (step == 0) break;
        done += step;
        if (progress) progress(done, total);
    }
    return output.Size();
}

}  // namespace

std::string BodyTempPath(const std::string& outputPath) { return ChangeFileExt(outputPath, ".~@@"); }

std::string StubTempPath(const std::string& programPath) { return ExtractFilePath(programPath) + "_#_" + ".~@@"; }

EngineResult EncryptBody(const std::string& sourcePath, const std::string& bodyTempPath, const std::string& password,
                         const ProgressCallback& progress) {
    WipedBytes secret;
    std::string& key = secret.bytes;
    if (!ToContainerText(password, key)) return Refused(EngineStatus::PasswordNotStorable);
    if (key.size() > KR1_MAX_PASSWORD) return Refused(EngineStatus::PasswordLength);
    // Creating the body temp file would truncate the source while it is read.
    if (SameFile(sourcePath, bodyTempPath)) return Refused(EngineStatus::OutputIsInput);
    BinaryFile source;
    source.OpenRead(sourcePath);
    const int32_t total = source.Size();
    if (total <= 0) return Refused(EngineStatus::EmptySource);
    std::vector<std::uint8_t> buffer(BlockSize, 0);
    BinaryFile body;
    body.Create(bodyTempPath);
    int64_t done = 0;
    for (int32_t blocks = 1;; ++blocks) {
        const int32_t got = source.Read(buffer.data(), BlockSize);
        if (got <= 0) break;
        EncipherAndWrite(body, key, buffer.data(), got);
        done += got;
        if (progress && (blocks % ProgressEvery == 0 || got < BlockSize)) progress(done, total);
    }
    EngineResult result;
    result.size = body.Size();
    body.Close();
    return result;
}

int32_t ExtractResourceToFile(const std::string& targetPath, const std::string& resourceName) {
    std::string bytes;
    if (!LoadResourceBytes(resourceName, bytes) || bytes.size() > 0x7FFFFFFF) return 0;
    BinaryFile target;
    target.Create(targetPath);
    target.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    const int32_t size = target.Size();
    target.Close();
    return size;
}

EngineResult WriteContainer(const std::string& stubPath, const std::string& bodyTempPath, const std::string& outputPath,
                            const std::string& sourcePath, const std::string& password,
                            const ProgressCallback& progress) {
    WipedBytes secret;
    std::string& key = secret.bytes;
    std::string name;
    if (!ToContainerText(password, key)) return Refused(EngineStatus::PasswordNotStorable);
    if (!StoredName(sourcePath, name)) return Refused(EngineStatus::NameNotStorable);
    if (key.size() > KR1_MAX_PASSWORD) return Refused(EngineStatus::PasswordLength);
    if (!IsSafeStoredName(name)) return Refused(EngineStatus::NameRefused);
    // Creating the output must not truncate one of the files it is made from.
    if (SameFile(outputPath, bodyTempPath) || (!stubPath.empty() && SameFile(outputPath, stubPath)))
        return Refused(EngineStatus::OutputIsInput);
    // StubSize has 16 bits, and the whole container stays below 2 GiB. A
    // missing input raises here, so that no empty container is left behind.
    const int64_t stub = stubPath.empty() ? 0 : SizeOfFile(stubPath);
    const int64_t body = SizeOfFile(bodyTempPath);
    if (stub > KR1_MAX_STUB) return Refused(EngineStatus::NoStubImage);
    const int64_t total =
        stub + (stub > 2 ? KR1_EXE_FIXED_SIZE : KR1_FIXED_SIZE) + static_cast<int64_t>(name.size()) + body;
    if (total > INT32_MAX) return Refused(EngineStatus::FileTooLarge);
    BinaryFile out;
    out.Create(outputPath);
    int32_t stubSize = 0;
    if (!stubPath.empty()) {
        stubSize = AppendFile(out, stubPath);
        if (stubSize == 0) {
            out.Close();
            return Refused(EngineStatus::NoStubImage);
        }
    }
    const std::vector<std::uint8_t> header = Header(key, name);
    out.Write(header.data(), static_cast<int32_t>(header.size()));
    AppendFile(out, bodyTempPath, progress);
    // PasswordLength, then StubSize behind a stub of more than two bytes.
    const std::uint8_t trailer[KR1_EXE_TRAILER_SIZE] = {static_cast<std::uint8_t>(key.size() & 0xFF),
                                                        static_cast<std::uint8_t>(stubSize & 0xFF),
                                                        static_cast<std::uint8_t>((stubSize >> 8) & 0xFF)};
    out.Write(trailer, stubSize > 2 ? KR1_EXE_TRAILER_SIZE : KR1_TRAILER_SIZE);
    EngineResult result;
    result.size = out.Size();
    out.Close();
    return result;
}

}  // namespace kagiroku
