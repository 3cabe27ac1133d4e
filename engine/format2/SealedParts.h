// The pieces of the sealed container, shared by its own files (header, name
// block, chunks, locating a container, the file and stream entry points) and
// by its test hooks (engine/testing/); no other code includes this.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ByteStream.h"
#include "engine/format/ImageBounds.h"
#include "engine/core/Progress.h"
#include "engine/core/SecretMemory.h"
#include "engine/crypto/Crypto.h"
#include "engine/files/BinaryFile.h"
#include "engine/files/FileStream.h"
#include "engine/format/ContainerLayout.h"
#include "engine/format2/SealedContainer.h"
#include "engine/text/TextCodec.h"

namespace kagiroku {
namespace sealed {

constexpr std::size_t ChunkSize = KR2_CHUNK_SIZE;
constexpr std::size_t SealedChunkSize = KR2_SEALED_CHUNK_SIZE;
constexpr std::size_t TagSize = KR2_TAG_SIZE;
constexpr std::size_t HeaderSize = KR2_CLEAR_HEADER_SIZE;
// Chunks handled per read and write: large enough that the threads hand over
// seldom, small enough to keep memory flat (ReadSlots + WriteSlots batches).
constexpr std::size_t BatchChunks = 16;
constexpr std::size_t ReadSlots = 4, WriteSlots = 3;
constexpr std::uint64_t MaxChunks = std::uint64_t{1} << 32;

// scrypt's output: the AES key, then the commitment to it.
struct Derived {
    std::uint8_t bytes[KR2_DERIVED_SIZE] = {};
    ~Derived() { Wipe(bytes, sizeof bytes); }
};

inline void MakeNonce(const std::uint8_t* prefix, std::uint64_t counter, std::uint8_t kind,
                      std::uint8_t nonce[KR2_NONCE_SIZE]) {
    std::copy(prefix, prefix + KR2_NONCE_PREFIX_SIZE, nonce);
    for (int i = 0; i < 4; ++i)
        nonce[7 + i] = static_cast<std::uint8_t>(counter >> (24 - 8 * i));
    nonce[11] = kind;
}

// A password is keyed with its UTF-8 bytes, which the program's text already
// is: it is checked, never copied, so that the caller's (locked) bytes stay
// the only copy. False when it is no valid UTF-8.
inline bool PasswordUsable(const std::string& password) { return IsValidUtf8(password); }

// What a writer is given.
struct SealInputs {
    const std::string* password;  // UTF-8
    const std::string* name;      // UTF-8
    int logN;
    const std::uint8_t* salt;
    const std::uint8_t* prefix;
    const std::string* stub;  // nullptr: plain
};

// ---- The clear header (SealedHeader.cpp) -------------------------------------

bool StartsWithMagic(const std::uint8_t* bytes);
// Whether a whole clear header's stored check value is the CRC-32 of the
// bytes before it.
bool HeaderCheckHolds(const std::uint8_t* header);
// The clear header of a container whose name block takes nameBlockSize bytes.
void MakeHeader(const SealInputs& in, std::size_t nameBlockSize, const std::uint8_t* commitment,
                std::uint8_t header[HeaderSize]);

// ---- The name block (SealedName.cpp) -----------------------------------------

// The checks before anything is written: Ok or the refusal. nameRule:
// whether the stored-name rule applies (else any name of 1 to KR2_MAX_NAME bytes).
EngineStatus CheckSealInputs(const std::string& password, const std::string& name, int logN, std::string& nameUtf8,
                             EngineResult& result, bool nameRule = true);
// The clear header, then the name block sealed under it.
void WriteHeaderAndName(ByteSink& out, crypto::Aead& aead, const std::uint8_t* commitment, const SealInputs& in);

// ---- The chunks (SealedChunks.cpp) -------------------------------------------

// Seals the plaintext chunk by chunk; the plaintext bytes read.
int64_t WriteChunks(ByteSource& plain, ByteSink& out, crypto::Aead& aead, const std::uint8_t* prefix, int64_t total,
                    const ProgressCallback& progress, bool readAhead);
// The same into a file from offset at on, by two threads at once; the sealed bytes written.
int64_t WriteChunksAt(ByteSource& plain, BinaryFile& file, int64_t at, crypto::Aead& aead, const std::uint8_t* prefix,
                      int64_t total, const ProgressCallback& progress);
// A whole container into sink: [stub] header, name block, chunks [StubSize].
EngineResult Seal(ByteSource& plain, ByteSink& sink, const SealInputs& in, int64_t total,
                  const ProgressCallback& progress, bool readAhead);

// Reads a container: the header (SealedHeader.cpp), the name block
// (SealedName.cpp), the chunks (SealedChunks.cpp).
class Opener {
public:
    // base: the container's offset in the file, so that every offset reported
    // is one in the file.
    explicit Opener(int64_t base = 0) : base_(base) {}

    // The checks that need no key, in the order of docs/FORMAT.md: the clear
    // header, then the name block and at least one tag's worth of chunk data.
    // Ok, NotContainer, NewerVersion, UnsupportedParameters, HeaderDamaged
    // (result.headerField) or Damaged (cut short before the first chunk).
    EngineStatus ReadUpToKey(ByteSource& source, SealedHeaderInfo& info, EngineResult& result);

    std::size_t NameBlockSize() const { return nameBlockSize_; }
    int64_t FirstChunk() const { return base_ + static_cast<int64_t>(HeaderSize + nameBlockSize_); }

    // Derives the key and its commitment (scrypt) and opens the name block:
    // Ok, OutOfMemory, WrongPassword (the commitment differs), HeaderDamaged
    // (the name block, under the right key) or UnsafeStoredName
    // (result.nameStatus; nameUtf8 holds the name all the same).
    EngineStatus OpenName(const std::string& passwordUtf8, std::string& nameUtf8, EngineResult& result);
    // The same with scrypt's output given (the fuzzer's hook).
    EngineStatus OpenNameWith(const std::uint8_t* derived, std::string& nameUtf8, EngineResult& result);

    // Opens the chunks that follow the name block into out, each passed on
    // only after its tag verified. total: the plaintext size when known, for
    // progress; -1 otherwise.
    // readAhead: the source is a file, read on a thread of its own.
    EngineResult OpenChunks(ByteSource& source, ByteSink& out, int64_t total, const ProgressCallback& progress,
                            bool readAhead);
    // The same from a file into a file, by two threads at once, each opening
    // pieces of its own and writing them at their place. What is written of a
    // run that finds damage is not to be used.
    EngineResult OpenChunksAt(ByteSource& source, BinaryFile& file, int64_t total, const ProgressCallback& progress);

private:
    static EngineStatus HeaderDamaged(EngineResult& result, HeaderField field) {
        result.headerField = field;
        return EngineStatus::HeaderDamaged;
    }
    const std::uint8_t* Prefix() const { return header_ + KR2_NONCE_PREFIX_OFFSET; }
    bool OpenChunk(crypto::Aead& aead, std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size,
                   std::uint8_t* out);
    DamageKind Classify(crypto::Aead& aead, std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size,
                        std::uint8_t* scratch);
    // Opens the index-th piece of chunks (BatchChunks of them, fewer when
    // end) into plain: false at the first damaged chunk, with damaged telling
    // it, and plainLen the bytes of the chunks before it.
    bool OpenPiece(crypto::Aead& aead, std::uint64_t index, const std::uint8_t* in, std::size_t size, bool end,
                   std::uint8_t* plain, std::size_t& plainLen, EngineResult& damaged);

    int64_t base_;
    std::uint8_t header_[HeaderSize] = {};
    std::size_t nameBlockSize_ = 0;
    std::vector<std::uint8_t> nameBlock_;
    std::uint8_t lead_[TagSize] = {};  // the first bytes of chunk 0, read ahead
    std::size_t leadSize_ = 0;
    std::unique_ptr<crypto::Aead> aead_;
};

// ---- Locating a container (SealedLocate.cpp) --------------------------------

// Where the container lies in the file: [start, end) without stub and trailer.
struct Span {
    bool executable = false;
    int64_t start = 0, end = 0;
};

// A file's container, plain or behind a stub; false when it holds none.
bool Locate(BinaryFile& file, Span& span);
// The plaintext size of a payload of `payload` sealed bytes; -1 when no chunk layout fits.
int64_t PlainSize(int64_t payload);

// Bytes already read, then the rest of a stream, with the stream's last
// `holdBack` bytes kept back (an executable container's StubSize).
class HeldSource : public ByteSource {
public:
    HeldSource(std::vector<std::uint8_t> first, ByteSource& rest, std::size_t holdBack)
        : pending_(std::move(first)), rest_(rest), holdBack_(holdBack) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    // What was kept back, once the stream has ended: exactly holdBack bytes.
    bool Held(std::vector<std::uint8_t>& held) const;

private:
    std::vector<std::uint8_t> pending_;
    std::size_t at_ = 0;
    ByteSource& rest_;
    std::size_t holdBack_;
    bool ended_ = false;
};

// Reads a stream's first bytes and finds its container in them: the offset
// of the header (0 for the plain variant, the stub's size for the executable
// one) with head holding the bytes read from there on; -1 for none.
// byHeaders: the offset is the image's end by the program's own headers (not
// found by content), so the stream's end can be judged by it.
int64_t LocateInStream(ByteSource& sealed, std::vector<std::uint8_t>& head, bool& byHeaders);

// A stream that counts its bytes and keeps the last KR_END_SCAN of them, for
// judging an executable container's end once the stream has ended.
class TailKeeper : public ByteSource {
public:
    explicit TailKeeper(ByteSource& inner) : inner_(inner) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
    // Reads on, dropping the bytes, until the stream ends or limit more bytes
    // came; true when it ended.
    bool ReadToEnd(uint64_t limit);
    uint64_t Total() const { return total_; }
    // The last bytes seen, oldest first (at most KR_END_SCAN).
    std::vector<std::uint8_t> Tail() const;

private:
    ByteSource& inner_;
    std::vector<std::uint8_t> ring_ = std::vector<std::uint8_t>(KR_END_SCAN);
    uint64_t total_ = 0;
    bool ended_ = false;
};

// ---- The entry points (SealedContainer.cpp, SealedStream.cpp) ---------------

// A file's container opened up to its name; the caller goes on with the chunks.
struct OpenedFile {
    BinaryFile file;
    Span span;
    SealedHeaderInfo info;
    std::unique_ptr<Opener> opener;
    std::unique_ptr<FileSource> source;
    std::string nameUtf8;
};

// Locates the container and makes every check that needs no key, then, with
// the password, opens the name, given as the platform's text. named: whether
// the stored name is to be written; when it is not (the output is the
// user's), an unsafe stored name is no refusal (result.nameStatus tells it).
void OpenFileToName(const std::string& path, const std::string& password, OpenedFile& f, EngineResult& result,
                    bool named = true);

// The chunks' result, with what was found before them.
inline EngineResult WithName(EngineResult chunks, const EngineResult& opened) {
    chunks.name = opened.name;
    chunks.outputPath = opened.outputPath;
    chunks.nameStatus = opened.nameStatus;
    return chunks;
}

// EncryptSealed with its random bytes given.
EngineResult SealFile(const InputFile& source, const std::string& outputPath, const std::string& password,
                      const SealOptions& options, bool replace, const std::uint8_t* salt, const std::uint8_t* prefix,
                      const ProgressCallback& progress);
// SealStream with its random bytes and stub given; nameRule as for CheckSealInputs.
EngineResult SealStreamChecked(ByteSource& plain, ByteSink& out, const std::string& password,
                               const std::string& storedName, int logN, const std::uint8_t* salt,
                               const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress,
                               bool nameRule);
// A stream's container, plain or executable, with the password's bytes or
// scrypt's output given (one of the two).
EngineResult OpenAnyStream(ByteSource& sealed, ByteSink& out, const std::string* passwordUtf8,
                           const std::uint8_t* derived, SealedHeaderInfo& info, const ProgressCallback& progress);

}  // namespace sealed
}  // namespace kagiroku
