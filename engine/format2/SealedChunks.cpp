// Format 2's chunks: the plaintext sealed in chunks of 64 KiB, each under its
// own nonce, the last one marked; opening them, each passed on only once its
// tag verified, and telling a cut or an extension from a changed byte.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/IoError.h"
#include "engine/files/PieceRun.h"
#include "engine/files/ReadAhead.h"
#include "engine/files/WriteBehind.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {
namespace sealed {

namespace {

class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& out) : out_(out) {}
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        out_.Write(buffer, count);
        written_ += static_cast<int64_t>(count);
    }
    // Bytes written to the sink's file beside it.
    void Count(int64_t count) { written_ += count; }
    int64_t Written() const { return written_; }

private:
    ByteSink& out_;
    int64_t written_ = 0;
};

// Seals a piece of plaintext, its first chunk numbered counter, into sealed;
// the piece ends the plaintext when end. The bytes sealed.
std::size_t SealPiece(crypto::Aead& aead, const std::uint8_t* prefix, std::uint64_t counter, const std::uint8_t* data,
                      std::size_t size, bool end, std::uint8_t* sealed) {
    std::size_t off = 0, outLen = 0;
    do {
        const std::size_t length = std::min(ChunkSize, size - off);
        const bool last = end && off + length == size;
        if (counter >= MaxChunks) throw IoError(IoFileTooLarge);
        std::uint8_t nonce[KR2_NONCE_SIZE];
        MakeNonce(prefix, counter++, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
        aead.Seal(nonce, nullptr, 0, data + off, length, sealed + outLen, sealed + outLen + length);
        outLen += length + TagSize;
        off += length;
    } while (off < size);
    return outLen;
}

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
        behind.Commit(SealPiece(aead, prefix, counter, piece.data, piece.size, end, sealed));
        counter += BatchChunks;
        done += static_cast<int64_t>(piece.size);
        if (progress) progress(done, total < 0 ? done : total);
    }
    behind.Finish();
    return done;
}

// The same into a file from offset `at` on, by a piece run: each piece's
// sealed bytes have their place, BatchChunks chunks after the piece before it.
// The sealed bytes written.
int64_t WriteChunksAt(ByteSource& plain, BinaryFile& file, int64_t at, crypto::Aead& aead, const std::uint8_t* prefix,
                      int64_t total, const ProgressCallback& progress) {
    const std::unique_ptr<crypto::Aead> twin = aead.Twin();
    crypto::Aead* aeads[2] = {&aead, twin.get()};
    WorkBuffer sealed[2];
    std::atomic<int64_t> written{0};
    file.Handle();  // what was written before goes out before the pieces
    PieceRun run(plain, BatchChunks * ChunkSize);
    run.Run(
        [&](const PieceRun::Piece& piece) {
            WorkBuffer& out = sealed[piece.worker];
            const std::size_t n = SealPiece(*aeads[piece.worker], prefix, piece.index * BatchChunks, piece.data,
                                            piece.size, piece.last, out.Data(BatchChunks * SealedChunkSize));
            out.Used(n);
            const int64_t place = at + static_cast<int64_t>(piece.index * BatchChunks * SealedChunkSize);
            file.WriteAt(out.Data(BatchChunks * SealedChunkSize), static_cast<int32_t>(n), place);
            written += static_cast<int64_t>(n);
            return piece.size;
        },
        [&](int64_t done) {
            if (progress) progress(done, total < 0 ? done : total);
        });
    file.Seek(at + written);
    return written;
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
    // A file into a file: two threads, each sealing and writing pieces of its own.
    FileSink* file = readAhead ? dynamic_cast<FileSink*>(&sink) : nullptr;
    if (file)
        out.Count(WriteChunksAt(plain, file->File(), out.Written(), aead, in.prefix, total, progress));
    else
        WriteChunks(plain, out, aead, in.prefix, total, progress, readAhead);
    if (in.stub) {
        const std::uint8_t trailer[KR2_STUB_SIZE_SIZE] = {static_cast<std::uint8_t>(in.stub->size() & 0xFF),
                                                          static_cast<std::uint8_t>(in.stub->size() >> 8)};
        out.Write(trailer, sizeof trailer);
    }
    result.size = out.Written();
    return result;
}

bool Opener::OpenChunk(crypto::Aead& aead, std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size,
                       std::uint8_t* out) {
    std::uint8_t nonce[KR2_NONCE_SIZE];
    MakeNonce(Prefix(), counter, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
    return aead.Open(nonce, nullptr, 0, in, size - TagSize, in + size - TagSize, out);
}

// Why a chunk failed: a tag that verifies under the other kind tells a cut or
// an extension at a chunk boundary from a changed byte.
DamageKind Opener::Classify(crypto::Aead& aead, std::uint64_t counter, bool last, const std::uint8_t* in,
                            std::size_t size, std::uint8_t* scratch) {
    if (!OpenChunk(aead, counter, !last, in, size, scratch)) return DamageKind::Changed;
    return last ? DamageKind::CutShort : DamageKind::BytesAppended;
}

bool Opener::OpenPiece(crypto::Aead& aead, std::uint64_t index, const std::uint8_t* in, std::size_t size, bool end,
                       std::uint8_t* plain, std::size_t& plainLen, EngineResult& damaged) {
    std::uint64_t counter = index * BatchChunks;
    const int64_t offset = FirstChunk() + static_cast<int64_t>(index * BatchChunks * SealedChunkSize);
    std::size_t off = 0;
    plainLen = 0;
    do {
        const std::size_t length = std::min(SealedChunkSize, size - off);
        const bool last = end && off + length == size;
        const int64_t at = offset + static_cast<int64_t>(off);
        DamageKind damage = DamageKind::None;
        bool opened = false;  // under the other kind
        if (length < TagSize || counter >= MaxChunks)
            damage = DamageKind::CutShort;
        else if (length == TagSize && counter > 0)
            damage = DamageKind::Changed;  // only the first chunk may be empty
        else if (!OpenChunk(aead, counter, last, in + off, length, plain + plainLen))
            opened =
                (damage = Classify(aead, counter, last, in + off, length, plain + plainLen)) != DamageKind::Changed;
        if (damage != DamageKind::None) {
            damaged.status = EngineStatus::Damaged;
            damaged.damage = damage;
            // The chunks before it, all whole, verified.
            damaged.size = static_cast<int64_t>(counter * ChunkSize);
            // A cut after a whole chunk: that chunk verified, as one not the last.
            damaged.verifiedEnd = opened ? at + static_cast<int64_t>(length) : at;
            damaged.offset = damage == DamageKind::BytesAppended ? at + static_cast<int64_t>(length) : at;
            if (end) damaged.dataEnd = offset + static_cast<int64_t>(size);
            return false;
        }
        plainLen += length - TagSize;
        off += length;
        ++counter;
    } while (off < size);
    return true;
}

EngineResult Opener::OpenChunks(ByteSource& source, ByteSink& out, int64_t total, const ProgressCallback& progress,
                                bool readAhead) {
    EngineResult result;
    AfterLead chunks(lead_, leadSize_, source);
    ReadAhead pieces(chunks, BatchChunks * SealedChunkSize, readAhead, ReadSlots);
    WriteBehind behind(out, BatchChunks * ChunkSize, WriteSlots);
    for (std::uint64_t index = 0;; ++index) {
        const ReadAhead::Piece piece = pieces.Next();
        std::uint8_t* plain = behind.Reserve(BatchChunks * ChunkSize);
        std::size_t plainLen = 0;
        const bool whole = OpenPiece(*aead_, index, piece.data, piece.size, piece.last, plain, plainLen, result);
        behind.Commit(plainLen);
        if (!whole) break;
        result.size += static_cast<int64_t>(plainLen);
        if (progress) progress(result.size, total < 0 ? result.size : total);
        if (piece.last) break;
    }
    behind.Finish();
    return result;
}

EngineResult Opener::OpenChunksAt(ByteSource& source, BinaryFile& file, int64_t total,
                                  const ProgressCallback& progress) {
    const std::unique_ptr<crypto::Aead> twin = aead_->Twin();
    crypto::Aead* aeads[2] = {aead_.get(), twin.get()};
    WorkBuffer plain[2];
    std::atomic<int64_t> done{0};
    std::mutex found;  // the first damaged piece
    std::uint64_t damagedPiece = UINT64_MAX;
    EngineResult result;
    AfterLead chunks(lead_, leadSize_, source);
    PieceRun run(chunks, BatchChunks * SealedChunkSize);
    run.Run(
        [&](const PieceRun::Piece& piece) -> std::size_t {
            std::size_t plainLen = 0;
            EngineResult damaged;
            std::uint8_t* out = plain[piece.worker].Data(BatchChunks * ChunkSize);
            const bool whole = OpenPiece(*aeads[piece.worker], piece.index, piece.data, piece.size, piece.last, out,
                                         plainLen, damaged);
            // A chunk that failed may have left what it deciphered behind the verified ones.
            plain[piece.worker].Used(whole ? plainLen : BatchChunks * ChunkSize);
            if (!whole) {
                // The pieces before it are still opened, and may hold damage found first.
                run.StopAfter(piece.index);
                std::lock_guard<std::mutex> lock(found);
                if (piece.index < damagedPiece) {
                    damagedPiece = piece.index;
                    result = damaged;
                }
                return 0;
            }
            file.WriteAt(out, static_cast<int32_t>(plainLen),
                         static_cast<int64_t>(piece.index * BatchChunks * ChunkSize));
            done += static_cast<int64_t>(plainLen);
            return plainLen;
        },
        [&](int64_t now) {
            if (progress) progress(now, total < 0 ? now : total);
        });
    if (damagedPiece == UINT64_MAX) result.size = done;
    return result;
}

}  // namespace sealed
}  // namespace kagiroku
