// Format 2 over byte streams, for pipes: sealing a plain container, and
// opening either variant as its bytes come.
#include "engine/format2/SealedContainer.h"

#include "engine/core/Random.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {

namespace sealed {

EngineResult SealStreamChecked(ByteSource& plain, ByteSink& out, const std::string& password,
                               const std::string& storedName, int logN, const std::uint8_t* salt,
                               const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress,
                               bool nameRule) {
    EngineResult result;
    std::string nameUtf8;
    result.status = CheckSealInputs(password, storedName, logN, nameUtf8, result, nameRule);
    if (!result.Ok()) return result;
    const SealInputs in{&password, &nameUtf8, logN, salt, prefix, stub.empty() ? nullptr : &stub};
    result = Seal(plain, out, in, -1, progress, false);
    result.name = storedName;
    return result;
}

namespace {

// A self-decrypting program whose image its own headers end: once the chunks
// are read (or failed within the last two chunks' reach of the end), its end
// is judged as a file's would be, from the stream's length and last bytes.
// True, with result an ExecutableEnd, for a cut, bytes appended or a
// changed trailer; false when the end is in place or the stream goes on
// (damage far from the end stays as found).
bool JudgedByItsEnd(TailKeeper& kept, uint32_t image, EngineResult& result) {
    if (!kept.ReadToEnd(2 * static_cast<uint64_t>(KR2_SEALED_CHUNK_SIZE) + KR_END_SCAN)) return false;
    const std::vector<std::uint8_t> tail = kept.Tail();
    const uint64_t total = kept.Total();
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(tail.size(), total - image));
    uint64_t at = 0, count = 0;
    const int kind =
        kr_container_end(image, total, tail.data() + tail.size() - n, static_cast<uint32_t>(n), &at, &count);
    if (kind == KR_END_IN_PLACE || kind == KR_END_UNKNOWN) return false;
    result.status = EngineStatus::ExecutableEnd;
    result.damage = kind == KR_END_CUT        ? DamageKind::CutShort
                    : kind == KR_END_APPENDED ? DamageKind::BytesAppended
                                              : DamageKind::Changed;
    result.offset = static_cast<int64_t>(at);
    result.appended = static_cast<int64_t>(count);
    return true;
}

}  // namespace

EngineResult OpenAnyStream(ByteSource& sealed, ByteSink& out, const std::string* passwordUtf8,
                           const std::uint8_t* derived, SealedHeaderInfo& info, const ProgressCallback& progress) {
    EngineResult result;
    std::vector<std::uint8_t> head;
    TailKeeper kept(sealed);
    bool byHeaders = false;
    const int64_t start = LocateInStream(kept, head, byHeaders);
    if (start < 0) {
        result.status = EngineStatus::NotContainer;
        return result;
    }
    // The executable variant's last two bytes (StubSize) are held back.
    HeldSource source(std::move(head), kept, start > 0 ? KR2_STUB_SIZE_SIZE : 0);
    Opener opener(start);
    info.executable = start > 0;
    result.status = opener.ReadUpToKey(source, info, result);
    if (result.Ok())
        result.status = passwordUtf8 ? opener.OpenName(*passwordUtf8, result.name, result)
                                     : opener.OpenNameWith(derived, result.name, result);
    // The stream's output is the caller's.
    if (result.status == EngineStatus::UnsafeStoredName) result.status = EngineStatus::Ok;
    if (!result.Ok()) {
        // A file's end is judged before its password; a short stream's too.
        if (byHeaders) JudgedByItsEnd(kept, static_cast<uint32_t>(start), result);
        return result;
    }
    EngineResult chunks = WithName(opener.OpenChunks(source, out, -1, progress, false), result);
    if (byHeaders && JudgedByItsEnd(kept, static_cast<uint32_t>(start), chunks)) return chunks;
    std::vector<std::uint8_t> trailer;
    if (chunks.Ok() && start > 0 &&
        (!source.Held(trailer) || static_cast<int64_t>(kr_stub_size(trailer.data())) != start)) {
        // The chunks ended where the stream's last two bytes do not name the stub.
        chunks.status = EngineStatus::Damaged;
        chunks.damage = DamageKind::BytesAppended;
        const int64_t pieces = std::max<int64_t>(1, (chunks.size + ChunkSize - 1) / static_cast<int64_t>(ChunkSize));
        chunks.offset = opener.FirstChunk() + chunks.size + pieces * static_cast<int64_t>(TagSize);
        chunks.verifiedEnd = chunks.offset;  // every chunk up to there verified
    }
    return chunks;
}

}  // namespace sealed

using namespace sealed;

EngineResult SealStream(ByteSource& plain, ByteSink& out, const std::string& password, const std::string& storedName,
                        int logN, const ProgressCallback& progress) {
    std::uint8_t salt[KR2_SALT_SIZE], prefix[KR2_NONCE_PREFIX_SIZE];
    RandomBytes(salt, sizeof salt);
    RandomBytes(prefix, sizeof prefix);
    return SealStreamChecked(plain, out, password, storedName, logN, salt, prefix, std::string(), progress, true);
}

EngineResult OpenStream(ByteSource& sealed, ByteSink& out, const std::string& password,
                        const ProgressCallback& progress) {
    if (!PasswordUsable(password)) return Refused(EngineStatus::PasswordNotStorable);
    SealedHeaderInfo info;
    return OpenAnyStream(sealed, out, &password, nullptr, info, progress);
}

}  // namespace kagiroku
