// Reading containers: the header probe and decryption.
#include "engine/format1/Container.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/format1/Cipher.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format/ImageBounds.h"
#include "engine/format/RestoreTarget.h"
#include "engine/core/SecretMemory.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/files/FileStream.h"
#include "engine/files/PendingFile.h"
#include "engine/text/TextCodec.h"
#include "engine/files/PieceRun.h"
#include "engine/format1/StoredNameCp932.h"

namespace kagiroku {

const char* const TestModePassword = "_nyci_";

namespace {

const std::string Magic(KR1_MAGIC, KR1_MAGIC_SIZE);

// The trailer, and where the header starts.
struct Layout {
    bool executable = false;
    int32_t size = 0;
    std::uint8_t passwordLength = 0;
    int32_t stubSize = 0;
};

// Steps shared by both readers: variant, trailer and the seek to the header.
// Ok, or LengthMismatch for an unusable StubSize.
EngineStatus ReadTrailer(BinaryFile& file, const std::string& path, Layout& layout) {
    layout.executable = IsExecutableContainerName(path);
    layout.size = file.Size();
    if (layout.executable) {
        std::uint8_t stubSize[KR1_STUB_SIZE_SIZE];
        file.Seek(static_cast<int64_t>(layout.size) - KR1_EXE_TRAILER_SIZE);
        file.ReadExact(&layout.passwordLength, 1);
        file.ReadExact(stubSize, KR1_STUB_SIZE_SIZE);
        layout.stubSize = static_cast<int32_t>(kr_stub_size(stubSize));
        if (layout.stubSize == 0 || layout.stubSize >= layout.size) return EngineStatus::LengthMismatch;
        file.Seek(layout.stubSize);
    } else {
        file.Seek(static_cast<int64_t>(layout.size) - KR1_TRAILER_SIZE);
        file.ReadExact(&layout.passwordLength, 1);
        file.Seek(0);
        layout.stubSize = 0;
    }
    return EngineStatus::Ok;
}

int32_t BodySize(const Layout& layout, int32_t nameLength) {
    return layout.executable ? layout.size - nameLength - layout.stubSize - KR1_EXE_FIXED_SIZE
                             : layout.size - nameLength - KR1_FIXED_SIZE;
}

// Name, when it was read, converted to the platform's text; UnsafeStoredName
// when nothing was read or it cannot be converted.
EngineStatus ReadName(BinaryFile& file, const std::string& key, std::uint8_t nameLength, std::string& stored,
                      std::string& text) {
    stored = ReadDecipheredString(file, key, nameLength);
    if (stored.empty() || !FromContainerText(stored, text)) return EngineStatus::UnsafeStoredName;
    return EngineStatus::Ok;
}

// Opens the container and reads up to FormatByte: the shared first steps.
// Ok, or LengthMismatch for an unusable StubSize.
EngineStatus ReadMagic(BinaryFile& file, const std::string& path, Layout& layout, std::string& magic) {
    file.OpenRead(path);
    const EngineStatus trailer = ReadTrailer(file, path, layout);
    if (trailer != EngineStatus::Ok) return trailer;
    magic = ReadDecipheredString(file, std::string(), KR1_MAGIC_SIZE);
    std::uint8_t formatByte = 0;
    file.ReadExact(&formatByte, 1);
    return EngineStatus::Ok;
}

// Reads KeyCheck and NameLength: Ok when the password is the container's,
// WrongPassword when it is not, EndDamaged when it opens KeyCheck but the
// length byte differs (it moved: the container's end was cut or grew).
EngineStatus ReadKeyCheck(BinaryFile& file, const std::string& key, const Layout& layout, std::uint8_t& nameLength) {
    const std::string keyCheck = ReadDecipheredString(file, key, KR1_KEYCHECK_SIZE);
    file.ReadExact(&nameLength, 1);
    if (keyCheck != Magic || nameLength == 0) return EngineStatus::WrongPassword;
    return key.size() == layout.passwordLength ? EngineStatus::Ok : EngineStatus::EndDamaged;
}

}  // namespace

EngineResult ProbeContainer(const std::string& path, const std::string& password) {
    EngineResult result;
    WipedBytes secret;
    secret.Lock(KR1_MAX_PASSWORD + 1);
    std::string& key = secret.bytes;
    if (!ToContainerText(password, key)) return Refused(EngineStatus::PasswordNotStorable);
    BinaryFile file;
    Layout layout;
    std::string magic;
    result.status = ReadMagic(file, path, layout, magic);
    if (!result.Ok()) return result;
    if (magic != Magic) return Refused(EngineStatus::NotContainer);
    if (password == TestModePassword) {
        result.executable = layout.executable;
        return result;
    }
    std::uint8_t nameLength = 0;
    result.status = ReadKeyCheck(file, key, layout, nameLength);
    if (!result.Ok()) return result;
    std::string stored, name;
    result.status = ReadName(file, key, nameLength, stored, name);
    if (!result.Ok()) return result;
    // A header without a body is no container this program wrote.
    const int32_t bodySize = BodySize(layout, nameLength);
    if (bodySize < 1) return Refused(EngineStatus::LengthMismatch);
    result.name = name;
    result.size = bodySize;
    return result;
}

namespace {

// The restored body is handed to the file this many blocks at a time.
constexpr std::size_t BlocksPerWrite = 24;

// Copies the body block by block, each deciphered at the length it was
// enciphered with: two threads at once each read a piece in turn, decipher
// it and write it at its place in the file.
void RestoreBody(BinaryFile& container, BinaryFile& file, const std::string& key, int32_t bodySize,
                 const ProgressCallback& progress) {
    FileSource body(container, bodySize);
    PieceRun pieces(body, BlocksPerWrite * BlockSize);
    std::atomic<int64_t> done{0};
    pieces.Run(
        [&](const PieceRun::Piece& piece) {
            for (std::size_t at = 0; at < piece.size; at += BlockSize)
                DecipherBlock(key, piece.data + at,
                              static_cast<int32_t>(std::min<std::size_t>(BlockSize, piece.size - at)));
            file.WriteAt(piece.data, static_cast<int32_t>(piece.size),
                         static_cast<int64_t>(piece.index * BlocksPerWrite * BlockSize));
            done += static_cast<int64_t>(piece.size);
            return piece.size;
        },
        [&](int64_t now) {
            if (progress) progress(now, bodySize);
        });
    // The body ends before the size the file had when it was opened: it
    // shrank while being read, and a short file must not pass as restored.
    if (done < bodySize) throw IoError(IoReadBeyondEnd, std::string(), IoOperation::Read);
}

}  // namespace

EngineResult DecryptContainer(const std::string& path, const std::string& password, const ProgressCallback& progress,
                              bool replace, const std::string& targetPath, const std::string& folder,
                              const std::string& passwordFile) {
    EngineResult result;
    WipedBytes secret;
    secret.Lock(KR1_MAX_PASSWORD + 1);
    std::string& key = secret.bytes;
    if (!ToContainerText(password, key)) return Refused(EngineStatus::PasswordNotStorable);
    BinaryFile container;
    Layout layout;
    std::string magic;
    result.status = ReadMagic(container, path, layout, magic);
    if (!result.Ok()) return result;
    // Everything is read before the first check; a missing Magic is a password error here.
    std::uint8_t nameLength = 0;
    const EngineStatus keyCheck = ReadKeyCheck(container, key, layout, nameLength);
    if (magic != Magic) return Refused(EngineStatus::WrongPassword);
    if (keyCheck != EngineStatus::Ok) return Refused(keyCheck);
    std::string stored, name;
    result.status = ReadName(container, key, nameLength, stored, name);
    if (!result.Ok()) return result;
    // The name must stay a plain name inside the folder it is restored to.
    if (targetPath.empty() && !IsSafeStoredName(stored)) return Refused(EngineStatus::UnsafeStoredName);
    const int32_t bodySize = BodySize(layout, nameLength);
    if (bodySize < 1) return Refused(EngineStatus::LengthMismatch);
    result.status = TakeRestoreTarget(path, targetPath, folder, name, replace, result, passwordFile);
    if (!result.Ok()) return result;
    PendingFile out(result.outputPath);
    RestoreBody(container, out.File(), key, bodySize, progress);
    result.size = out.File().Size();
    container.Close();
    out.Commit(replace, FinalReport(progress, bodySize, bodySize));
    return result;
}

}  // namespace kagiroku
