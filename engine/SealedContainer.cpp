// Format 2: the clear header, the sealed name block and the STREAM chunks, and
// the file operations built on them.
#include "engine/SealedContainer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/BinaryFile.h"
#include "engine/Crypto.h"
#include "engine/FileNames.h"
#include "engine/IoError.h"
#include "engine/PendingFile.h"
#include "engine/SealedTesting.h"
#include "engine/TextCodec.h"
#include "engine/WriteBehind.h"

namespace kagiroku {

namespace {

// A full sealed chunk is one plaintext chunk plus its tag: the writer reserves BatchChunks *
// SealedChunkSize for BatchChunks plaintext chunks and the reader reserves BatchChunks * ChunkSize
// for as many sealed ones, so these sizes must stay in step.
constexpr std::size_t ChunkSize = KR2_CHUNK_SIZE;
constexpr std::size_t SealedChunkSize = KR2_SEALED_CHUNK_SIZE;
constexpr std::size_t TagSize = KR2_TAG_SIZE;
constexpr std::size_t HeaderSize = KR2_CLEAR_HEADER_SIZE;
// Chunks handled per read and write: large enough that the system calls go
// straight to the caller's buffers, small enough to keep memory flat.
constexpr std::size_t BatchChunks = 4;
// MakeNonce stores only the counter's low 32 bits, so a counter past 2^32 would repeat a nonce;
// writing throws IoFileTooLarge there and reading reports the file as truncated.
constexpr std::uint64_t MaxChunks = std::uint64_t{1} << 32;

using crypto::WipedBytes;

// The derived key is wiped when it leaves scope, also when an exception passes through.
struct Key {
    std::uint8_t bytes[KR2_KEY_SIZE] = {};
    ~Key() { crypto::Wipe(bytes, sizeof bytes); }
};

// The nonce is the file's random prefix, then the counter big-endian in bytes 7 to 10 (counter
// 0x01020304 gives 01 02 03 04), then a kind byte at 11. The kind keeps the name block, inner
// chunks and the last chunk apart, so the name block and chunk 0 never share a nonce.
void MakeNonce(const std::uint8_t* prefix, std::uint64_t counter, std::uint8_t kind,
               std::uint8_t nonce[KR2_NONCE_SIZE]) {
    std::copy(prefix, prefix + KR2_NONCE_PREFIX_SIZE, nonce);
    for (int i = 0; i < 4; ++i)
        nonce[7 + i] = static_cast<std::uint8_t>(counter >> (24 - 8 * i));
    nonce[11] = kind;
}

// A source may return fewer bytes than asked, so reading repeats until count bytes are in or a
// Read returns 0; a short result therefore means the input ended.
std::size_t ReadFull(ByteSource& source, std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = source.Read(buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

// NameLength, Name, and zero bytes up to a multiple of KR2_NAME_PAD.
void MakeNamePlain(const std::string& name, WipedBytes& plain) {
    // Two length bytes, low byte first, then the name, then zeros up to the next multiple of
    // KR2_NAME_PAD; a size already on a multiple gains no padding. OpenNameBlock rejects any
    // nonzero padding byte.
    const std::size_t used = 2 + name.size();
    const std::size_t size = (used + KR2_NAME_PAD - 1) / KR2_NAME_PAD * KR2_NAME_PAD;
    plain.bytes.assign(size, '\0');
    plain.bytes[0] = static_cast<char>(name.size() & 0xFF);
    plain.bytes[1] = static_cast<char>(name.size() >> 8);
    std::copy(name.begin(), name.end(), plain.bytes.begin() + 2);
}

bool IsSafeSealedName(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > KR2_MAX_NAME || utf8 == "." || utf8 == ".." || !IsValidUtf8(utf8)) return false;
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// A password is keyed with its UTF-8 bytes, which the program's text already
// is: it is checked, never copied, so that the caller's (locked) bytes stay
// the only copy. False when it is no valid UTF-8.
bool PasswordUsable(const std::string& password) { return IsValidUtf8(password); }

// ---- Writing ---------------------------------------------------------------

struct SealInputs {
    // The pointers borrow the caller's objects, which must outlive Seal; a non-null stub is
    // written first and its size closes the output as a two-byte trailer.
    const std::string* password;  // UTF-8
    const std::string* name;      // UTF-8
    int logN;
    const std::uint8_t* salt;
    const std::uint8_t* prefix;
    const std::string* stub;  // nullptr: plain
};

// Passes every write on and counts it, so Seal can report the output's full size, stub and trailer
// included.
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

// The clear header is the associated data of the name block's seal, so any changed header byte,
// such as logN or the salt, makes the name block fail to open. The block is the padded name's
// ciphertext followed by its tag.
void WriteHeaderAndName(ByteSink& out, crypto::Aead& aead, const SealInputs& in) {
    WipedBytes plain;
    MakeNamePlain(*in.name, plain);
    const std::size_t blockSize = plain.bytes.size() + TagSize;
    std::uint8_t header[HeaderSize];
    std::copy_n(KR2_MAGIC, KR2_MAGIC_SIZE, header);
    header[KR2_VERSION_OFFSET] = KR2_VERSION;
    header[KR2_FLAGS_OFFSET] = 0;
    header[KR2_LOGN_OFFSET] = static_cast<std::uint8_t>(in.logN);
    header[KR2_R_OFFSET] = KR2_SCRYPT_R;
    header[KR2_P_OFFSET] = KR2_SCRYPT_P;
    std::copy(in.salt, in.salt + KR2_SALT_SIZE, header + KR2_SALT_OFFSET);
    std::copy(in.prefix, in.prefix + KR2_NONCE_PREFIX_SIZE, header + KR2_NONCE_PREFIX_OFFSET);
    header[KR2_NAME_BLOCK_SIZE_OFFSET] = static_cast<std::uint8_t>(blockSize & 0xFF);
    header[KR2_NAME_BLOCK_SIZE_OFFSET + 1] = static_cast<std::uint8_t>(blockSize >> 8);
    out.Write(header, HeaderSize);

    std::vector<std::uint8_t> block(blockSize);
    std::uint8_t nonce[KR2_NONCE_SIZE];
    MakeNonce(in.prefix, 0, KR2_NONCE_NAME_BLOCK, nonce);
    const auto* p = reinterpret_cast<const std::uint8_t*>(plain.bytes.data());
    aead.Seal(nonce, header, HeaderSize, p, plain.bytes.size(), block.data(), block.data() + plain.bytes.size());
    out.Write(block.data(), block.size());
}

// Seals the plaintext chunk by chunk. One byte is read ahead so that the last
// chunk is known when it is sealed; an empty input is one empty last chunk.
int64_t WriteChunks(ByteSource& plain, ByteSink& out, crypto::Aead& aead, const std::uint8_t* prefix, int64_t total,
                    const ProgressCallback& progress) {
    // One byte more than four chunks is read; when that byte does not arrive, this batch ends the
    // input. An input of ChunkSize + 1 bytes gives a full chunk and then a 1-byte last chunk. An
    // empty input runs the loop body once with length 0 and writes one tag-only last chunk.
    std::vector<std::uint8_t> in(BatchChunks * ChunkSize + 1);
    WriteBehind behind(out, BatchChunks * SealedChunkSize);
    std::uint64_t counter = 0;
    int64_t done = 0;
    std::size_t have = 0;
    for (;;) {
        have += ReadFull(plain, in.data() + have, in.size() - have);
        const bool end = have < in.size();
        const std::size_t take = end ? have : BatchChunks * ChunkSize;
        // Room for a whole batch is reserved, and only the outLen bytes actually sealed are
        // committed, fewer in a short last batch.
        std::uint8_t* sealed = behind.Reserve(BatchChunks * SealedChunkSize);
        std::size_t off = 0, outLen = 0;
        do {
            const std::size_t length = std::min(ChunkSize, take - off);
            const bool last = end && off + length == take;
            if (counter >= MaxChunks) throw IoError(IoFileTooLarge);
            std::uint8_t nonce[KR2_NONCE_SIZE];
            MakeNonce(prefix, counter++, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
            aead.Seal(nonce, nullptr, 0, in.data() + off, length, sealed + outLen, sealed + outLen + length);
            outLen += length + TagSize;
            off += length;
        } while (off < take);
        behind.Commit(outLen);
        done += static_cast<int64_t>(take);
        // Streams pass total -1, and the report then gives the bytes done as the total.
        if (progress) progress(done, total < 0 ? done : total);
        if (end) break;
        // Only a full batch gets here; its extra byte at in[take] is the first of the next batch
        // and moves to the front.
        in[0] = in[take];
        have = 1;
    }
    behind.Finish();
    crypto::Wipe(in.data(), in.size());
    return done;
}

// scrypt turns the password and salt into the key; its failure is reported as MemoryError before
// anything is written. The output then runs stub, clear header, name block, chunks and, with a
// stub, the stub-size trailer that Locate reads from the end.
SealedResult Seal(ByteSource& plain, ByteSink& sink, const SealInputs& in, int64_t total,
                  const ProgressCallback& progress) {
    SealedResult result;
    Key key;
    if (!crypto::Scrypt(*in.password, in.salt, KR2_SALT_SIZE, in.logN, KR2_SCRYPT_R, KR2_SCRYPT_P, key.bytes,
                        sizeof key.bytes)) {
        result.code = MemoryError;
        return result;
    }
    crypto::Aead aead(key.bytes);
    CountingSink out(sink);
    if (in.stub) out.Write(reinterpret_cast<const std::uint8_t*>(in.stub->data()), in.stub->size());
    WriteHeaderAndName(out, aead, in);
    WriteChunks(plain, out, aead, in.prefix, total, progress);
    if (in.stub) {
        const std::uint8_t trailer[KR2_STUB_SIZE_SIZE] = {static_cast<std::uint8_t>(in.stub->size() & 0xFF),
                                                          static_cast<std::uint8_t>(in.stub->size() >> 8)};
        out.Write(trailer, sizeof trailer);
    }
    result.size = out.Written();
    return result;
}

// The checks before anything is written; 0 or a negative code.
int32_t CheckSealInputs(const std::string& password, const std::string& name, int logN, std::string& nameUtf8) {
    // The order decides the code: a password that is no UTF-8 gives TextEncodingError even when it
    // is also too long, and an empty valid password gives PasswordError.
    if (!PasswordUsable(password) || !ToUtf8Text(name, nameUtf8)) return TextEncodingError;
    if (password.empty() || password.size() > KR2_MAX_PASSWORD) return PasswordError;
    if (!IsSafeSealedName(nameUtf8)) return FileNameError;
    if (logN < KR2_LOGN_MIN || logN > KR2_LOGN_MAX) return ParameterError;
    return 0;
}

// ---- Reading ---------------------------------------------------------------

class Opener {
public:
    // Reads and checks the clear header; 0, NotContainer, NewerFormatError,
    // ParameterError or DamagedError.
    int32_t ReadHeader(ByteSource& source, SealedHeaderInfo& info) {
        // Wrong magic, or fewer bytes than the magic, means no container; the magic followed by a
        // short header means a damaged one.
        const std::size_t got = ReadFull(source, header_, HeaderSize);
        if (got < KR2_MAGIC_SIZE || !std::equal(header_, header_ + KR2_MAGIC_SIZE, KR2_MAGIC)) return NotContainer;
        if (got < HeaderSize) return DamagedError;
        info.version = header_[KR2_VERSION_OFFSET];
        info.flags = header_[KR2_FLAGS_OFFSET];
        info.logN = header_[KR2_LOGN_OFFSET];
        info.r = header_[KR2_R_OFFSET];
        info.p = header_[KR2_P_OFFSET];
        // A higher version, or this version with any flag set, belongs to a newer format; a lower
        // version counts as damage.
        if (info.version > KR2_VERSION || (info.version == KR2_VERSION && info.flags != 0)) return NewerFormatError;
        if (info.version != KR2_VERSION) return DamagedError;
        // A header cut short is damaged; so is a name block of no valid size.
        nameBlockSize_ = header_[KR2_NAME_BLOCK_SIZE_OFFSET] | (header_[KR2_NAME_BLOCK_SIZE_OFFSET + 1] << 8);
        // r and p must equal the fixed values and logN must lie in its range, which bounds the
        // work scrypt is later asked for.
        if (info.logN < KR2_LOGN_MIN || info.logN > KR2_LOGN_MAX || info.r != KR2_SCRYPT_R || info.p != KR2_SCRYPT_P)
            return ParameterError;
        // plain can wrap when the block is smaller than a tag, but nameBlockSize_ < TagSize is
        // tested first, so the wrapped value is never relied on.
        const std::size_t plain = nameBlockSize_ - TagSize;
        if (nameBlockSize_ < TagSize || plain % KR2_NAME_PAD != 0 || plain < KR2_MIN_NAME_PLAIN ||
            plain > KR2_MAX_NAME_PLAIN)
            return DamagedError;
        return 0;
    }

    std::size_t NameBlockSize() const { return nameBlockSize_; }

    // Derives the key and opens the name block: 0, MemoryError, DamagedError
    // (cut short), SealedPasswordError, or FileNameError.
    int32_t OpenName(ByteSource& source, const std::string& passwordUtf8, std::string& nameUtf8) {
        // The source must stand right after the clear header. The block is read before the key is
        // derived, so a file cut inside it is reported as damaged without running scrypt.
        std::vector<std::uint8_t> block(nameBlockSize_);
        if (ReadFull(source, block.data(), block.size()) < block.size()) return DamagedError;
        Key key;
        if (!crypto::Scrypt(passwordUtf8, header_ + KR2_SALT_OFFSET, KR2_SALT_SIZE, header_[KR2_LOGN_OFFSET],
                            KR2_SCRYPT_R, KR2_SCRYPT_P, key.bytes, sizeof key.bytes))
            return MemoryError;
        return OpenNameBlock(block, key.bytes, nameUtf8);
    }

    // The same with the key given (SealedTesting.h).
    int32_t OpenNameWithKey(ByteSource& source, const std::uint8_t* key, std::string& nameUtf8) {
        std::vector<std::uint8_t> block(nameBlockSize_);
        if (ReadFull(source, block.data(), block.size()) < block.size()) return DamagedError;
        return OpenNameBlock(block, key, nameUtf8);
    }

    // Opens the sealed name block under the key; 0, SealedPasswordError, DamagedError or FileNameError.
    int32_t OpenNameBlock(std::vector<std::uint8_t>& block, const std::uint8_t* key, std::string& nameUtf8) {
        // The Aead made here is kept for OpenChunks, so chunks can be opened only after a name
        // block has opened. A wrong password and a changed header or block both fail the tag and
        // both return SealedPasswordError.
        aead_.reset(new crypto::Aead(key));
        const std::size_t plainSize = block.size() - TagSize;
        WipedBytes plain;
        plain.bytes.assign(plainSize, '\0');
        auto* p = reinterpret_cast<std::uint8_t*>(&plain.bytes[0]);
        std::uint8_t nonce[KR2_NONCE_SIZE];
        MakeNonce(Prefix(), 0, KR2_NONCE_NAME_BLOCK, nonce);
        if (!aead_->Open(nonce, header_, HeaderSize, block.data(), plainSize, block.data() + plainSize, p))
            return SealedPasswordError;
        // The length must be at least 1 and fit after the two length bytes, and every padding byte
        // after the name must be zero; otherwise the block is damaged even though its tag
        // verified.
        const std::size_t length = p[0] | (p[1] << 8);
        if (length < 1 || length > plainSize - 2) return DamagedError;
        if (!std::all_of(p + 2 + length, p + plainSize, [](std::uint8_t b) { return b == 0; })) return DamagedError;
        nameUtf8.assign(plain.bytes, 2, length);
        return IsSafeSealedName(nameUtf8) ? 0 : FileNameError;
    }

    // Opens every chunk into out; result.code 0 or DamagedError with where and how.
    SealedResult OpenChunks(ByteSource& source, ByteSink& out, int64_t firstOffset, int64_t total,
                            const ProgressCallback& progress);

private:
    const std::uint8_t* Prefix() const { return header_ + KR2_NONCE_PREFIX_OFFSET; }
    // A sealed chunk is ciphertext followed by its tag, with no associated data; its place is
    // bound only by the counter and kind in the nonce.
    bool OpenChunk(std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
        std::uint8_t nonce[KR2_NONCE_SIZE];
        MakeNonce(Prefix(), counter, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
        return aead_->Open(nonce, nullptr, 0, in, size - TagSize, in + size - TagSize, out);
    }
    // Why a chunk failed: a tag that verifies under the other kind tells a
    // cut or an extension at a chunk boundary from a changed byte.
    Damage Classify(std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size, std::uint8_t* scratch) {
        // Opening under the opposite kind tells damage apart: a chunk expected last that opens as
        // inner means the file was cut after it, a chunk expected inner that opens as last means
        // extra bytes follow the real end, and a chunk that opens under neither kind was changed.
        if (!OpenChunk(counter, !last, in, size, scratch)) return Damage::Corrupted;
        return last ? Damage::Truncated : Damage::TrailingData;
    }

    // The whole clear header is kept: it is the name block's associated data and holds the salt,
    // logN and nonce prefix.
    std::uint8_t header_[HeaderSize] = {};
    std::size_t nameBlockSize_ = 0;
    std::unique_ptr<crypto::Aead> aead_;
};

SealedResult Opener::OpenChunks(ByteSource& source, ByteSink& out, int64_t firstOffset, int64_t total,
                                const ProgressCallback& progress) {
    SealedResult result;
    // The same one-byte read-ahead as in WriteChunks decides the last chunk: a chunk is last only
    // when it ends the input.
    std::vector<std::uint8_t> in(BatchChunks * SealedChunkSize + 1);
    WriteBehind behind(out, BatchChunks * ChunkSize);
    std::uint64_t counter = 0;
    int64_t offset = firstOffset;
    std::size_t have = 0;
    for (;;) {
        have += ReadFull(source, in.data() + have, in.size() - have);
        const bool end = have < in.size();
        const std::size_t take = end ? have : BatchChunks * SealedChunkSize;
        std::uint8_t* plain = behind.Reserve(BatchChunks * ChunkSize);
        std::size_t off = 0, plainLen = 0;
        do {
            const std::size_t length = std::min(SealedChunkSize, take - off);
            const bool last = end && off + length == take;
            const int64_t at = offset + static_cast<int64_t>(off);
            Damage damage = Damage::None;
            // A final piece shorter than a tag counts as truncated, as does a chunk past the
            // counter limit; a tag-only chunk is accepted only at counter 0, the one chunk an
            // empty input produces.
            if (length < TagSize || counter >= MaxChunks)
                damage = Damage::Truncated;
            else if (length == TagSize && counter > 0)
                damage = Damage::Corrupted;  // only the first chunk may be empty
            else if (!OpenChunk(counter, last, in.data() + off, length, plain + plainLen))
                damage = Classify(counter, last, in.data() + off, length, plain + plainLen);
            // The chunks of this batch opened before the damaged one are committed first, so out
            // has every good chunk before it. For TrailingData the position is where the extra
            // bytes begin, right after the chunk that opened as last.
            if (damage != Damage::None) {
                behind.Commit(plainLen);
                behind.Finish();
                result.code = DamagedError;
                result.damage = damage;
                result.damagedAt = damage == Damage::TrailingData ? at + static_cast<int64_t>(length) : at;
                return result;
            }
            plainLen += length - TagSize;
            off += length;
            ++counter;
        } while (off < take);
        behind.Commit(plainLen);
        result.size += static_cast<int64_t>(plainLen);
        if (progress) progress(result.size, total < 0 ? result.size : total);
        if (end) break;
        // Offsets advance by whole sealed batches, so at stays the chunk's position in the file or
        // stream.
        offset += static_cast<int64_t>(take);
        in[0] = in[take];
        have = 1;
    }
    behind.Finish();
    return result;
}

// ---- Files -----------------------------------------------------------------

class FileSource : public ByteSource {
public:
    // Hands out at most limit bytes in total, so reading stops before an executable's trailer;
    // each Read asks for at most 1 GiB so the count fits BinaryFile::Read's int32_t.
    FileSource(BinaryFile& file, int64_t limit) : file_(file), left_(limit) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const int64_t want = std::min<int64_t>({static_cast<int64_t>(count), left_, 1 << 30});
        if (want <= 0) return 0;
        const int32_t got = file_.Read(buffer, static_cast<int32_t>(want));
        left_ -= got;
        return static_cast<std::size_t>(got);
    }

private:
    BinaryFile& file_;
    int64_t left_;
};

// Where the container lies in the file: [start, end) without stub and trailer.
struct Span {
    bool executable = false;
    int64_t start = 0, end = 0;
};

bool HasMagicAt(BinaryFile& file, int64_t offset) {
    std::uint8_t magic[KR2_MAGIC_SIZE];
    file.Seek(offset);
    return file.Read(magic, KR2_MAGIC_SIZE) == KR2_MAGIC_SIZE && std::equal(magic, magic + KR2_MAGIC_SIZE, KR2_MAGIC);
}

// A file starting with the magic is a plain container, taken whole. Otherwise the last two bytes,
// low byte first, give the stub size, and the magic must sit at that offset; a 10000-byte file
// whose trailer says 4096 gives the span [4096, 9998). A stub of 0, or one leaving no room for a
// header, means no container.
bool Locate(BinaryFile& file, Span& span) {
    const int64_t size = file.Size64();
    if (HasMagicAt(file, 0)) {
        span = {false, 0, size};
        return true;
    }
    if (size < static_cast<int64_t>(HeaderSize) + KR2_STUB_SIZE_SIZE) return false;
    std::uint8_t trailer[KR2_STUB_SIZE_SIZE];
    file.Seek(size - KR2_STUB_SIZE_SIZE);
    file.ReadExact(trailer, KR2_STUB_SIZE_SIZE);
    const int64_t stub = trailer[0] | (trailer[1] << 8);
    if (stub == 0 || stub + static_cast<int64_t>(HeaderSize) + KR2_STUB_SIZE_SIZE > size) return false;
    if (!HasMagicAt(file, stub)) return false;
    span = {true, stub, size - KR2_STUB_SIZE_SIZE};
    return true;
}

// The plaintext size of a payload of `payload` sealed bytes; -1 when no chunk layout fits.
int64_t PlainSize(int64_t payload) {
    // All chunks but the last are full, so the count is payload over SealedChunkSize rounded up,
    // and the last must still hold a tag. Payload TagSize gives 0 (an empty file); payload 2 *
    // SealedChunkSize gives 2 * ChunkSize; a remainder shorter than a tag gives -1.
    if (payload < static_cast<int64_t>(TagSize)) return -1;
    const int64_t chunks = (payload + SealedChunkSize - 1) / static_cast<int64_t>(SealedChunkSize);
    const int64_t rest = payload - (chunks - 1) * static_cast<int64_t>(SealedChunkSize);
    if (rest < static_cast<int64_t>(TagSize)) return -1;
    return payload - chunks * static_cast<int64_t>(TagSize);
}

// Opens a file's container up to its name; the caller goes on with the chunks.
struct OpenedFile {
    // Kept together: source reads through file and opener holds the Aead the chunks need, so the
    // struct must outlive the chunk reading.
    BinaryFile file;
    Span span;
    SealedHeaderInfo info;
    Opener opener;
    std::unique_ptr<FileSource> source;
    std::string nameUtf8;
};

// The steps run in order: the password must be UTF-8, the file must hold a container, the header
// must pass, then the name block must open. plainSize may be -1 here; callers decide what that
// means.
int32_t OpenToName(const std::string& path, const std::string& password, OpenedFile& f) {
    if (!PasswordUsable(password)) return TextEncodingError;
    f.file.OpenRead(path);
    if (!Locate(f.file, f.span)) return NotContainer;
    f.file.Seek(f.span.start);
    f.source.reset(new FileSource(f.file, f.span.end - f.span.start));
    if (const int32_t bad = f.opener.ReadHeader(*f.source, f.info)) return bad;
    f.info.executable = f.span.executable;
    // The payload leaves out header and name block; span.end already stops before any trailer.
    const int64_t payload = f.span.end - f.span.start - static_cast<int64_t>(HeaderSize + f.opener.NameBlockSize());
    f.info.plainSize = PlainSize(payload);
    return f.opener.OpenName(*f.source, password, f.nameUtf8);
}

// The stored name as the platform's text; FileNameError when it cannot be one.
int32_t PlatformName(const std::string& utf8, std::string& name) {
    // A name that passed the sealed rules can still be one this system cannot convert or hold.
    if (!FromUtf8Text(utf8, name) || !IsSafeSystemName(name)) return FileNameError;
    return 0;
}

}  // namespace

// Only the magic is located; the header is not checked, and executable is set only when true is
// returned.
bool IsSealedContainer(const std::string& path, bool& executable) {
    BinaryFile file;
    file.OpenRead(path);
    Span span;
    if (!Locate(file, span)) return false;
    executable = span.executable;
    return true;
}

// info holds what ReadHeader read even when it returns an error; plainSize is set only on success
// and may be -1.
int32_t ReadSealedHeader(const std::string& path, SealedHeaderInfo& info) {
    BinaryFile file;
    file.OpenRead(path);
    Span span;
    if (!Locate(file, span)) return NotContainer;
    file.Seek(span.start);
    FileSource source(file, span.end - span.start);
    Opener opener;
    const int32_t code = opener.ReadHeader(source, info);
    info.executable = span.executable;
    if (code == 0)
        info.plainSize = PlainSize(span.end - span.start - static_cast<int64_t>(HeaderSize + opener.NameBlockSize()));
    return code;
}

// A fresh random salt and nonce prefix for each file, so two files sealed with one password get
// different keys and nonces.
SealedResult EncryptSealed(const std::string& sourcePath, const std::string& outputPath, const std::string& password,
                           const SealOptions& options, bool replace, const ProgressCallback& progress) {
    std::uint8_t salt[KR2_SALT_SIZE], prefix[KR2_NONCE_PREFIX_SIZE];
    crypto::RandomBytes(salt, sizeof salt);
    crypto::RandomBytes(prefix, sizeof prefix);
    return EncryptSealedWith(sourcePath, outputPath, password, options, replace, salt, prefix, progress);
}

SealedResult EncryptSealedWith(const std::string& sourcePath, const std::string& outputPath,
                               const std::string& password, const SealOptions& options, bool replace,
                               const std::uint8_t* salt, const std::uint8_t* prefix, const ProgressCallback& progress) {
    SealedResult result;
    std::string nameUtf8;
    const std::string name = options.storedName.empty() ? ExtractFileName(sourcePath) : options.storedName;
    // Every refusal comes before any file is opened: bad inputs, an output that is the source, or
    // a stub that is missing or above 0xFFFF, the most the trailer holds.
    result.code = CheckSealInputs(password, name, options.logN, nameUtf8);
    if (result.code == 0 && SameFile(sourcePath, outputPath)) result.code = SameFileError;
    std::string stub;
    if (result.code == 0 && options.executable && (!LoadStubImage(stub) || stub.size() > 0xFFFF))
        result.code = SizeError;
    if (result.code < 0) return result;

    BinaryFile source;
    source.OpenRead(sourcePath);
    const int64_t total = source.Size64();
    FileSource plain(source, INT64_MAX);
    // The output goes under a temporary name; a return or throw before Commit lets the
    // PendingFile's destructor remove it, and Commit renames it onto outputPath.
    PendingFile pending(outputPath);
    FileSink sink(pending.File());
    const SealInputs in{&password, &nameUtf8, options.logN, salt, prefix, options.executable ? &stub : nullptr};
    result = Seal(plain, sink, in, total, progress);
    if (result.code < 0) return result;
    pending.Commit(replace, FinalReport(progress, total, total));
    result.outputPath = outputPath;
    result.name = name;
    return result;
}

SealedResult SealStream(ByteSource& plain, ByteSink& out, const std::string& password, const std::string& storedName,
                        int logN, const ProgressCallback& progress) {
    std::uint8_t salt[KR2_SALT_SIZE], prefix[KR2_NONCE_PREFIX_SIZE];
    crypto::RandomBytes(salt, sizeof salt);
    crypto::RandomBytes(prefix, sizeof prefix);
    return SealStreamWith(plain, out, password, storedName, logN, salt, prefix, std::string(), progress);
}

SealedResult SealStreamWith(ByteSource& plain, ByteSink& out, const std::string& password,
                            const std::string& storedName, int logN, const std::uint8_t* salt,
                            const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress) {
    SealedResult result;
    std::string nameUtf8;
    result.code = CheckSealInputs(password, storedName, logN, nameUtf8);
    if (result.code < 0) return result;
    const SealInputs in{&password, &nameUtf8, logN, salt, prefix, stub.empty() ? nullptr : &stub};
    result = Seal(plain, out, in, -1, progress);
    result.name = storedName;
    return result;
}

// Opens only the header and name block: a right password and a valid name give code 0 without
// reading any chunk, unless the payload fits no chunk layout, which is reported as truncated at
// the first chunk's offset.
SealedResult ProbeSealed(const std::string& path, const std::string& password) {
    SealedResult result;
    OpenedFile f;
    result.code = OpenToName(path, password, f);
    if (result.code == 0) result.code = PlatformName(f.nameUtf8, result.name);
    if (result.code == 0) {
        result.size = f.info.plainSize;
        if (result.size < 0) {
            result.code = DamagedError;
            result.damage = Damage::Truncated;
            result.damagedAt = f.span.start + static_cast<int64_t>(HeaderSize + f.opener.NameBlockSize());
        }
    }
    return result;
}

SealedResult DecryptSealed(const std::string& path, const std::string& password, const std::string& targetPath,
                           bool replace, const ProgressCallback& progress) {
    SealedResult result;
    OpenedFile f;
    result.code = OpenToName(path, password, f);
    if (result.code == 0) result.code = PlatformName(f.nameUtf8, result.name);
    if (result.code < 0) return result;
    // Without a target the file goes beside the container under its stored name.
    const std::string target = targetPath.empty() ? ExtractFilePath(path) + result.name : targetPath;
    result.outputPath = target;
    if (SameFile(target, path)) {
        result.code = SameFileError;
        return result;
    }
    // When replace is off, an existing target is refused before anything is created.
    if (!replace && NameTaken(target)) {
        result.code = TargetExistsError;
        return result;
    }
    PendingFile pending(target);
    FileSink sink(pending.File());
    const int64_t first = f.span.start + static_cast<int64_t>(HeaderSize + f.opener.NameBlockSize());
    SealedResult chunks = f.opener.OpenChunks(*f.source, sink, first, f.info.plainSize, progress);
    if (chunks.code < 0) {
        // Abandon removes the temporary file at once, so nothing of a damaged file stays.
        pending.Abandon();
        chunks.name = result.name;
        return chunks;
    }
    pending.Commit(replace, FinalReport(progress, chunks.size, f.info.plainSize < 0 ? chunks.size : f.info.plainSize));
    result.size = chunks.size;
    return result;
}

SealedResult DecryptSealedTo(const std::string& path, const std::string& password, ByteSink& out,
                             const ProgressCallback& progress) {
    SealedResult result;
    OpenedFile f;
    result.code = OpenToName(path, password, f);
    if (result.code == 0) result.code = PlatformName(f.nameUtf8, result.name);
    if (result.code < 0) return result;
    const int64_t first = f.span.start + static_cast<int64_t>(HeaderSize + f.opener.NameBlockSize());
    // out is written directly with no temporary file, so on damage it already holds every chunk
    // before the damaged one.
    SealedResult chunks = f.opener.OpenChunks(*f.source, out, first, f.info.plainSize, progress);
    chunks.name = result.name;
    return chunks;
}

namespace {

// The chunks of a stream whose header and name were read into `opened`
// (nothing more when that failed); the result keeps the stored name.
SealedResult OpenStreamChunks(Opener& opener, ByteSource& sealed, ByteSink& out, const SealedResult& opened,
                              const ProgressCallback& progress) {
    if (opened.code < 0) return opened;
    // A stream has no stub, so the first chunk lies right after the header and name block.
    const int64_t first = static_cast<int64_t>(HeaderSize + opener.NameBlockSize());
    SealedResult result = opener.OpenChunks(sealed, out, first, -1, progress);
    result.name = opened.name;
    return result;
}

}  // namespace

// Header, name block and chunks are read in turn from the one source, which must stand at the
// stream's first byte.
SealedResult OpenStream(ByteSource& sealed, ByteSink& out, const std::string& password,
                        const ProgressCallback& progress) {
    SealedResult result;
    if (!PasswordUsable(password)) {
        result.code = TextEncodingError;
        return result;
    }
    Opener opener;
    SealedHeaderInfo info;
    result.code = opener.ReadHeader(sealed, info);
    if (result.code == 0) result.code = opener.OpenName(sealed, password, result.name);
    return OpenStreamChunks(opener, sealed, out, result, progress);
}

// No scrypt runs: key must be the derived key itself, and info gets the header even when opening
// fails.
SealedResult OpenStreamWithKey(ByteSource& sealed, ByteSink& out, const std::uint8_t* key, SealedHeaderInfo& info,
                               const ProgressCallback& progress) {
    SealedResult result;
    Opener opener;
    result.code = opener.ReadHeader(sealed, info);
    if (result.code == 0) result.code = opener.OpenNameWithKey(sealed, key, result.name);
    return OpenStreamChunks(opener, sealed, out, result, progress);
}

}  // namespace kagiroku
