// Format 2's chunks: the plaintext sealed in chunks of 64 KiB, each under its
// own nonce, the last one marked; opening them, each passed on only once its
// tag verified, and telling a cut or an extension from a changed byte.
#include <algorithm>

#include "engine/core/IoError.h"
#include "engine/files/ReadAhead.h"
#include "engine/files/WriteBehind.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {
namespace sealed {

namespace {

// The bytes already read, then the rest of the source.
class AfterLead : public ByteSource {
public:
    AfterLead(const std::uint8_t* lead, std::size_t size, ByteSource& rest) : lead_(lead), size_(size), rest_(rest) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        if (at_ == size_) return rest_.Read(buffer, count);
        const std::size_t n = std::min(count, size_ - at_);
        std::copy(lead_ + at_, lead_ + at_ + n, buffer);
        at_ += n;
        return n;
    }

private:
    const std::uint8_t* lead_;
    std::size_t size_, at_ = 0;
    ByteSource& rest_;
};

class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& out) : out_(out) {}
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        out_.Write(buffer, count);
        written_ += static_cast<int64_t>(count);
    }
    int64_t Written() const { return written_; }

private:
    ByteSink& out_;
    int64_t written_ = 0;
};

}  // namespace

// Seals the plaintext chunk by chunk; the pieces are read ahead far enough
// that the last chunk is known when it is sealed; an empty input is one empty
// last chunk. readAhead: the plaintext is a file, read on a thread of its own.
int64_t WriteChunks(ByteSource& plain, ByteSink& out, crypto::Aead& aead, const std::uint8_t* prefix, int64_t total,
                    const ProgressCallback& progress, bool readAhead) {
    ReadAhead pieces(plain, BatchChunks * ChunkSize, readAhead, ReadSlots);
    WriteBehind behind(out, BatchChunks * SealedChunkSize, WriteSlots);
    std::uint64_t counter = 0;
    int64_t done = 0;
    for (bool end = false; !end;) {
        const ReadAhead::Piece piece = pieces.Next();
        end = piece.last;
        std::uint8_t* sealed = behind.Reserve(BatchChunks * SealedChunkSize);
        std::size_t off = 0, outLen = 0;
        do {
            const std::size_t length = std::min(ChunkSize, piece.size - off);
            const bool last = end && off + length == piece.size;
            if (counter >= MaxChunks) throw IoError(IoFileTooLarge);
            std::uint8_t nonce[KR2_NONCE_SIZE];
            MakeNonce(prefix, counter++, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
            aead.Seal(nonce, nullptr, 0, piece.data + off, length, sealed + outLen, sealed + outLen + length);
            outLen += length + TagSize;
            off += length;
        } while (off < piece.size);
        behind.Commit(outLen);
        done += static_cast<int64_t>(piece.size);
        if (progress) progress(done, total < 0 ? done : total);
    }
    behind.Finish();
    return done;
}

EngineResult Seal(ByteSource& plain, ByteSink& sink, const SealInputs& in, int64_t total,
                  const ProgressCallback& progress, bool readAhead) {
    EngineResult result;
    Derived derived;
    if (!crypto::Scrypt(*in.password, in.salt, KR2_SALT_SIZE, in.logN, KR2_SCRYPT_R, KR2_SCRYPT_P, derived.bytes,
                        sizeof derived.bytes)) {
        result.status = EngineStatus::OutOfMemory;
        return result;
    }
    crypto::Aead aead(derived.bytes);
    CountingSink out(sink);
    if (in.stub) out.Write(reinterpret_cast<const std::uint8_t*>(in.stub->data()), in.stub->size());
    WriteHeaderAndName(out, aead, derived.bytes + KR2_KEY_SIZE, in);
    WriteChunks(plain, out, aead, in.prefix, total, progress, readAhead);
    if (in.stub) {
        const std::uint8_t trailer[KR2_STUB_SIZE_SIZE] = {static_cast<std::uint8_t>(in.stub->size() & 0xFF),
                                                          static_cast<std::uint8_t>(in.stub->size() >> 8)};
        out.Write(trailer, sizeof trailer);
    }
    result.size = out.Written();
    return result;
}

bool Opener::OpenChunk(std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
    std::uint8_t nonce[KR2_NONCE_SIZE];
    MakeNonce(Prefix(), counter, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
    return aead_->Open(nonce, nullptr, 0, in, size - TagSize, in + size - TagSize, out);
}

// Why a chunk failed: a tag that verifies under the other kind tells a cut or
// an extension at a chunk boundary from a changed byte.
DamageKind Opener::Classify(std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size,
                            std::uint8_t* scratch) {
    if (!OpenChunk(counter, !last, in, size, scratch)) return DamageKind::Changed;
    return last ? DamageKind::CutShort : DamageKind::BytesAppended;
}

EngineResult Opener::OpenChunks(ByteSource& source, ByteSink& out, int64_t total, const ProgressCallback& progress,
                                bool readAhead) {
    EngineResult result;
    AfterLead chunks(lead_, leadSize_, source);
    ReadAhead pieces(chunks, BatchChunks * SealedChunkSize, readAhead, ReadSlots);
    WriteBehind behind(out, BatchChunks * ChunkSize, WriteSlots);
    std::uint64_t counter = 0;
    int64_t offset = FirstChunk();
    for (bool end = false; !end;) {
        const ReadAhead::Piece piece = pieces.Next();
        end = piece.last;
        const std::uint8_t* in = piece.data;
        std::uint8_t* plain = behind.Reserve(BatchChunks * ChunkSize);
        std::size_t off = 0, plainLen = 0;
        do {
            const std::size_t length = std::min(SealedChunkSize, piece.size - off);
            const bool last = end && off + length == piece.size;
            const int64_t at = offset + static_cast<int64_t>(off);
            DamageKind damage = DamageKind::None;
            bool opened = false;  // under the other kind
            if (length < TagSize || counter >= MaxChunks)
                damage = DamageKind::CutShort;
            else if (length == TagSize && counter > 0)
                damage = DamageKind::Changed;  // only the first chunk may be empty
            else if (!OpenChunk(counter, last, in + off, length, plain + plainLen))
                opened = (damage = Classify(counter, last, in + off, length, plain + plainLen)) != DamageKind::Changed;
            if (damage != DamageKind::None) {
                behind.Commit(plainLen);
                behind.Finish();
                result.status = EngineStatus::Damaged;
                result.damage = damage;
                result.size += static_cast<int64_t>(plainLen);
                // A cut after a whole chunk: that chunk verified, as one not the last.
                result.verifiedEnd = opened ? at + static_cast<int64_t>(length) : at;
                result.offset = damage == DamageKind::BytesAppended ? at + static_cast<int64_t>(length) : at;
                if (end) result.dataEnd = offset + static_cast<int64_t>(piece.size);
                return result;
            }
            plainLen += length - TagSize;
            off += length;
            ++counter;
        } while (off < piece.size);
        behind.Commit(plainLen);
        result.size += static_cast<int64_t>(plainLen);
        if (progress) progress(result.size, total < 0 ? result.size : total);
        offset += static_cast<int64_t>(piece.size);
    }
    behind.Finish();
    return result;
}

}  // namespace sealed
}  // namespace kagiroku
