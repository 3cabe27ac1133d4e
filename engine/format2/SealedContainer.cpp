// Format 2: the clear header, the sealed name block and the STREAM chunks, and
// the file operations built on them.
#include "engine/format2/SealedContainer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/files/BinaryFile.h"
#include "engine/crypto/Crypto.h"
#include "engine/files/FileNames.h"
#include "engine/files/FilePlatform.h"
#include "engine/core/IoError.h"
#include "engine/files/PendingFile.h"
#include "engine/format2/SealedTesting.h"
#include "engine/format/StoredName.h"
#include "engine/text/TextCodec.h"
#include "engine/files/WriteBehind.h"

namespace kagiroku {

namespace {

// Whether a whole clear header's stored check value is the CRC-32 of the
// bytes before it.
bool HeaderCheckHolds(const std::uint8_t* header) {
    const unsigned long check = header[KR2_HEADER_CHECK_OFFSET] | (header[KR2_HEADER_CHECK_OFFSET + 1] << 8) |
                                (header[KR2_HEADER_CHECK_OFFSET + 2] << 16) |
                                (static_cast<unsigned long>(header[KR2_HEADER_CHECK_OFFSET + 3]) << 24);
    return check == kr_crc32(header, KR2_HEADER_CHECK_OFFSET);
}

constexpr std::size_t ChunkSize = KR2_CHUNK_SIZE;
constexpr std::size_t SealedChunkSize = KR2_SEALED_CHUNK_SIZE;
constexpr std::size_t TagSize = KR2_TAG_SIZE;
constexpr std::size_t HeaderSize = KR2_CLEAR_HEADER_SIZE;
// Chunks handled per read and write: large enough that the system calls go
// straight to the caller's buffers, small enough to keep memory flat.
constexpr std::size_t BatchChunks = 4;
constexpr std::uint64_t MaxChunks = std::uint64_t{1} << 32;

using crypto::WipedBytes;

// scrypt's output: the AES key, then the commitment to it.
struct Derived {
    std::uint8_t bytes[KR2_DERIVED_SIZE] = {};
    ~Derived() { crypto::Wipe(bytes, sizeof bytes); }
};

void MakeNonce(const std::uint8_t* prefix, std::uint64_t counter, std::uint8_t kind,
               std::uint8_t nonce[KR2_NONCE_SIZE]) {
    std::copy(prefix, prefix + KR2_NONCE_PREFIX_SIZE, nonce);
    for (int i = 0; i < 4; ++i)
        nonce[7 + i] = static_cast<std::uint8_t>(counter >> (24 - 8 * i));
    nonce[11] = kind;
}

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
    const std::size_t used = 2 + name.size();
    const std::size_t size = (used + KR2_NAME_PAD - 1) / KR2_NAME_PAD * KR2_NAME_PAD;
    plain.bytes.assign(size, '\0');
    plain.bytes[0] = static_cast<char>(name.size() & 0xFF);
    plain.bytes[1] = static_cast<char>(name.size() >> 8);
    std::copy(name.begin(), name.end(), plain.bytes.begin() + 2);
}

int NameStatus(const std::string& utf8) {
    return kr_stored_name_status(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), KR2_MAX_NAME);
}

// A password is keyed with its UTF-8 bytes, which the program's text already
// is: it is checked, never copied, so that the caller's (locked) bytes stay
// the only copy. False when it is no valid UTF-8.
bool PasswordUsable(const std::string& password) { return IsValidUtf8(password); }

// ---- Writing ---------------------------------------------------------------

struct SealInputs {
    const std::string* password;  // UTF-8
    const std::string* name;      // UTF-8
    int logN;
    const std::uint8_t* salt;
    const std::uint8_t* prefix;
    const std::string* stub;  // nullptr: plain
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

void WriteHeaderAndName(ByteSink& out, crypto::Aead& aead, const std::uint8_t* commitment, const SealInputs& in) {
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
    std::copy(commitment, commitment + KR2_COMMITMENT_SIZE, header + KR2_COMMITMENT_OFFSET);
    const unsigned long check = kr_crc32(header, KR2_HEADER_CHECK_OFFSET);
    for (int i = 0; i < KR2_HEADER_CHECK_SIZE; ++i)
        header[KR2_HEADER_CHECK_OFFSET + i] = static_cast<std::uint8_t>(check >> (8 * i));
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
    std::vector<std::uint8_t> in(BatchChunks * ChunkSize + 1);
    WriteBehind behind(out, BatchChunks * SealedChunkSize);
    std::uint64_t counter = 0;
    int64_t done = 0;
    std::size_t have = 0;
    for (;;) {
        have += ReadFull(plain, in.data() + have, in.size() - have);
        const bool end = have < in.size();
        const std::size_t take = end ? have : BatchChunks * ChunkSize;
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
        if (progress) progress(done, total < 0 ? done : total);
        if (end) break;
        in[0] = in[take];
        have = 1;
    }
    behind.Finish();
    crypto::Wipe(in.data(), in.size());
    return done;
}

SealedResult Seal(ByteSource& plain, ByteSink& sink, const SealInputs& in, int64_t total,
                  const ProgressCallback& progress) {
    SealedResult result;
    Derived derived;
    if (!crypto::Scrypt(*in.password, in.salt, KR2_SALT_SIZE, in.logN, KR2_SCRYPT_R, KR2_SCRYPT_P, derived.bytes,
                        sizeof derived.bytes)) {
        result.code = MemoryError;
        return result;
    }
    crypto::Aead aead(derived.bytes);
    CountingSink out(sink);
    if (in.stub) out.Write(reinterpret_cast<const std::uint8_t*>(in.stub->data()), in.stub->size());
    WriteHeaderAndName(out, aead, derived.bytes + KR2_KEY_SIZE, in);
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
int32_t CheckSealInputs(const std::string& password, const std::string& name, int logN, std::string& nameUtf8,
                        SealedResult& result, bool nameRule = true) {
    if (!PasswordUsable(password) || !ToUtf8Text(name, nameUtf8)) return TextEncodingError;
    if (password.empty() || password.size() > KR2_MAX_PASSWORD) return PasswordError;
    result.nameStatus = NameStatus(nameUtf8);
    const bool fits = !nameUtf8.empty() && nameUtf8.size() <= KR2_MAX_NAME;
    if (nameRule ? result.nameStatus != KR_NAME_OK : !fits) return FileNameError;
    if (logN < KR2_LOGN_MIN || logN > KR2_LOGN_MAX) return ParameterError;
    return 0;
}

// ---- Reading ---------------------------------------------------------------

class Opener {
public:
    // base: the container's offset in the file, so that every offset reported
    // is one in the file.
    explicit Opener(int64_t base = 0) : base_(base) {}

    // The checks that need no key, in the order of docs/FORMAT.md: the clear
    // header, then the name block and at least one tag's worth of chunk data.
    // 0, NotContainer, NewerFormatError, ParameterError, HeaderDamagedError
    // (result.headerField) or DamagedError (cut short before the first chunk).
    int32_t ReadUpToKey(ByteSource& source, SealedHeaderInfo& info, SealedResult& result) {
        const std::size_t got = ReadFull(source, header_, HeaderSize);
        if (got < KR2_MAGIC_SIZE || !std::equal(header_, header_ + KR2_MAGIC_SIZE, KR2_MAGIC)) return NotContainer;
        if (got <= KR2_VERSION_OFFSET) return HeaderDamaged(result, HeaderField::CutShort);
        info.version = header_[KR2_VERSION_OFFSET];
        // A newer version may lay its header out otherwise: no more is read.
        if (info.version > KR2_VERSION) return NewerFormatError;
        if (info.version != KR2_VERSION) return HeaderDamaged(result, HeaderField::Version);
        if (got < HeaderSize) return HeaderDamaged(result, HeaderField::CutShort);
        if (!HeaderCheckHolds(header_)) return HeaderDamaged(result, HeaderField::Checksum);
        info.flags = header_[KR2_FLAGS_OFFSET];
        info.logN = header_[KR2_LOGN_OFFSET];
        info.r = header_[KR2_R_OFFSET];
        info.p = header_[KR2_P_OFFSET];
        if (info.flags != 0) return NewerFormatError;
        if (info.logN < KR2_LOGN_MIN || info.logN > KR2_LOGN_MAX || info.r != KR2_SCRYPT_R || info.p != KR2_SCRYPT_P)
            return ParameterError;
        nameBlockSize_ = header_[KR2_NAME_BLOCK_SIZE_OFFSET] | (header_[KR2_NAME_BLOCK_SIZE_OFFSET + 1] << 8);
        const std::size_t plain = nameBlockSize_ - TagSize;
        if (nameBlockSize_ < TagSize || plain % KR2_NAME_PAD != 0 || plain < KR2_MIN_NAME_PLAIN ||
            plain > KR2_MAX_NAME_PLAIN)
            return HeaderDamaged(result, HeaderField::NameBlockSize);
        // The name block, and the first chunk's tag at least: a file that
        // ends before is refused before any key is derived.
        nameBlock_.resize(nameBlockSize_);
        const std::size_t named = ReadFull(source, nameBlock_.data(), nameBlock_.size());
        leadSize_ = named < nameBlock_.size() ? 0 : ReadFull(source, lead_, TagSize);
        if (named < nameBlock_.size() || leadSize_ < TagSize) {
            result.damage = Damage::Truncated;
            result.damagedAt = FirstChunk();
            result.dataEnd = base_ + static_cast<int64_t>(HeaderSize + named + leadSize_);
            return DamagedError;
        }
        return 0;
    }

    std::size_t NameBlockSize() const { return nameBlockSize_; }
    int64_t FirstChunk() const { return base_ + static_cast<int64_t>(HeaderSize + nameBlockSize_); }

    // Derives the key and its commitment (scrypt) and opens the name block:
    // 0, MemoryError, SealedPasswordError (the commitment differs),
    // HeaderDamagedError (the name block, under the right key) or
    // FileNameError (result.nameStatus; nameUtf8 holds the name all the same).
    int32_t OpenName(const std::string& passwordUtf8, std::string& nameUtf8, SealedResult& result) {
        Derived derived;
        if (!crypto::Scrypt(passwordUtf8, header_ + KR2_SALT_OFFSET, KR2_SALT_SIZE, header_[KR2_LOGN_OFFSET],
                            KR2_SCRYPT_R, KR2_SCRYPT_P, derived.bytes, sizeof derived.bytes))
            return MemoryError;
        return OpenNameWith(derived.bytes, nameUtf8, result);
    }

    // The same with scrypt's output given (SealedTesting.h).
    int32_t OpenNameWith(const std::uint8_t* derived, std::string& nameUtf8, SealedResult& result) {
        // The commitment is public: comparing it in the open gives nothing away.
        if (!std::equal(derived + KR2_KEY_SIZE, derived + KR2_DERIVED_SIZE, header_ + KR2_COMMITMENT_OFFSET))
            return SealedPasswordError;
        aead_.reset(new crypto::Aead(derived));
        const std::size_t plainSize = nameBlock_.size() - TagSize;
        WipedBytes plain;
        plain.bytes.resize(plainSize);
        auto* p = reinterpret_cast<std::uint8_t*>(&plain.bytes[0]);
        std::uint8_t nonce[KR2_NONCE_SIZE];
        MakeNonce(Prefix(), 0, KR2_NONCE_NAME_BLOCK, nonce);
        if (!aead_->Open(nonce, header_, HeaderSize, nameBlock_.data(), plainSize, nameBlock_.data() + plainSize, p))
            return HeaderDamaged(result, HeaderField::NameBlock);
        const std::size_t length = p[0] | (p[1] << 8);
        if (length < 1 || length > plainSize - 2) return HeaderDamaged(result, HeaderField::NameBlock);
        for (std::size_t i = 2 + length; i < plainSize; ++i)
            if (p[i] != 0) return HeaderDamaged(result, HeaderField::NameBlock);
        // An unsafe name is kept, for a caller that writes under a name of
        // the user's and may show this one escaped.
        nameUtf8.assign(plain.bytes, 2, length);
        result.nameStatus = kr_stored_name_status(p + 2, length, KR2_MAX_NAME);
        return result.nameStatus == KR_NAME_OK ? 0 : FileNameError;
    }

    // Opens the chunks that follow the name block into out, each passed on
    // only after its tag verified. total: the plaintext size when known, for
    // progress; -1 otherwise.
    SealedResult OpenChunks(ByteSource& source, ByteSink& out, int64_t total, const ProgressCallback& progress);

private:
    static int32_t HeaderDamaged(SealedResult& result, HeaderField field) {
        result.headerField = field;
        return HeaderDamagedError;
    }
    const std::uint8_t* Prefix() const { return header_ + KR2_NONCE_PREFIX_OFFSET; }
    bool OpenChunk(std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
        std::uint8_t nonce[KR2_NONCE_SIZE];
        MakeNonce(Prefix(), counter, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK, nonce);
        return aead_->Open(nonce, nullptr, 0, in, size - TagSize, in + size - TagSize, out);
    }
    // Why a chunk failed: a tag that verifies under the other kind tells a
    // cut or an extension at a chunk boundary from a changed byte.
    Damage Classify(std::uint64_t counter, bool last, const std::uint8_t* in, std::size_t size, std::uint8_t* scratch) {
        if (!OpenChunk(counter, !last, in, size, scratch)) return Damage::Corrupted;
        return last ? Damage::Truncated : Damage::TrailingData;
    }

    int64_t base_;
    std::uint8_t header_[HeaderSize] = {};
    std::size_t nameBlockSize_ = 0;
    std::vector<std::uint8_t> nameBlock_;
    std::uint8_t lead_[TagSize] = {};  // the first bytes of chunk 0, read ahead
    std::size_t leadSize_ = 0;
    std::unique_ptr<crypto::Aead> aead_;
};

SealedResult Opener::OpenChunks(ByteSource& source, ByteSink& out, int64_t total, const ProgressCallback& progress) {
    SealedResult result;
    std::vector<std::uint8_t> in(BatchChunks * SealedChunkSize + 1);
    WriteBehind behind(out, BatchChunks * ChunkSize);
    std::uint64_t counter = 0;
    int64_t offset = FirstChunk();
    std::copy(lead_, lead_ + leadSize_, in.begin());
    std::size_t have = leadSize_;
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
            bool opened = false;  // under the other kind
            if (length < TagSize || counter >= MaxChunks)
                damage = Damage::Truncated;
            else if (length == TagSize && counter > 0)
                damage = Damage::Corrupted;  // only the first chunk may be empty
            else if (!OpenChunk(counter, last, in.data() + off, length, plain + plainLen))
                opened =
                    (damage = Classify(counter, last, in.data() + off, length, plain + plainLen)) != Damage::Corrupted;
            if (damage != Damage::None) {
                behind.Commit(plainLen);
                behind.Finish();
                result.code = DamagedError;
                result.damage = damage;
                result.size += static_cast<int64_t>(plainLen);
                // A cut after a whole chunk: that chunk verified, as one not the last.
                result.verifiedEnd = opened ? at + static_cast<int64_t>(length) : at;
                result.damagedAt = damage == Damage::TrailingData ? at + static_cast<int64_t>(length) : at;
                if (end) result.dataEnd = offset + static_cast<int64_t>(take);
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
        offset += static_cast<int64_t>(take);
        in[0] = in[take];
        have = 1;
    }
    behind.Finish();
    return result;
}

// ---- Files -----------------------------------------------------------------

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
    if (payload < static_cast<int64_t>(TagSize)) return -1;
    const int64_t chunks = (payload + SealedChunkSize - 1) / static_cast<int64_t>(SealedChunkSize);
    const int64_t rest = payload - (chunks - 1) * static_cast<int64_t>(SealedChunkSize);
    if (rest < static_cast<int64_t>(TagSize)) return -1;
    return payload - chunks * static_cast<int64_t>(TagSize);
}

// A file's container opened up to its name; the caller goes on with the chunks.
struct OpenedFile {
    BinaryFile file;
    Span span;
    SealedHeaderInfo info;
    std::unique_ptr<Opener> opener;
    std::unique_ptr<FileSource> source;
    std::string nameUtf8;
};

// Locates the container and makes every check that needs no key; with a
// password, goes on to the name. result receives the code and what it found.
void OpenFile(const std::string& path, const std::string* password, OpenedFile& f, SealedResult& result) {
    if (password && !PasswordUsable(*password)) {
        result.code = TextEncodingError;
        return;
    }
    f.file.OpenRead(path);
    if (!Locate(f.file, f.span)) {
        result.code = NotContainer;
        return;
    }
    f.file.Seek(f.span.start);
    f.source.reset(new FileSource(f.file, f.span.end - f.span.start));
    f.opener.reset(new Opener(f.span.start));
    f.info.executable = f.span.executable;
    result.code = f.opener->ReadUpToKey(*f.source, f.info, result);
    if (result.code < 0) return;
    // The size tells whether the last piece can be a chunk (a tag at least).
    const int64_t payload = f.span.end - f.opener->FirstChunk();
    f.info.plainSize = PlainSize(payload);
    if (f.info.plainSize < 0) {
        const int64_t pieces = (payload + SealedChunkSize - 1) / static_cast<int64_t>(SealedChunkSize);
        result.code = DamagedError;
        result.damage = Damage::Truncated;
        result.damagedAt = f.opener->FirstChunk() + (pieces - 1) * static_cast<int64_t>(SealedChunkSize);
        result.dataEnd = f.span.end;
        return;
    }
    if (password) result.code = f.opener->OpenName(*password, f.nameUtf8, result);
}

// The stored name as the platform's text; FileNameError when it cannot be one.
int32_t PlatformName(const std::string& utf8, std::string& name) {
    if (!FromUtf8Text(utf8, name) || !IsSafeSystemName(name)) return FileNameError;
    return 0;
}

// OpenFile with the password, and the name as the platform's text. named:
// whether the stored name is to be written; when it is not (the output is the
// user's), an unsafe stored name is no refusal (result.nameStatus tells it).
void OpenFileToName(const std::string& path, const std::string& password, OpenedFile& f, SealedResult& result,
                    bool named = true) {
    OpenFile(path, &password, f, result);
    if (result.code == FileNameError && result.nameStatus != KR_NAME_OK) {
        result.name = f.nameUtf8;
        if (!named) result.code = 0;
        return;
    }
    if (result.code == 0) result.code = PlatformName(f.nameUtf8, result.name);
    if (result.code == FileNameError && !named) result.code = 0;
}

// The chunks' result, with what was found before them.
SealedResult WithName(SealedResult chunks, const SealedResult& opened) {
    chunks.name = opened.name;
    chunks.outputPath = opened.outputPath;
    chunks.nameStatus = opened.nameStatus;
    return chunks;
}

}  // namespace

bool IsSealedContainer(const std::string& path, bool& executable) {
    BinaryFile file;
    file.OpenRead(path);
    Span span;
    if (!Locate(file, span)) return false;
    executable = span.executable;
    return true;
}

int32_t ReadSealedHeader(const std::string& path, SealedHeaderInfo& info, SealedResult* detail) {
    OpenedFile f;
    SealedResult result;
    OpenFile(path, nullptr, f, result);
    info = f.info;
    if (detail) *detail = result;
    return result.code;
}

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
    result.code = CheckSealInputs(password, name, options.logN, nameUtf8, result);
    if (result.code == 0 && SameFile(sourcePath, outputPath)) result.code = SameFileError;
    if (result.code == 0 && options.executable && options.logN > KR2_LOGN_EXE_MAX) result.code = ParameterError;
    std::string stub;
    if (result.code == 0 && options.executable && (!LoadStubImage(stub) || stub.size() > 0xFFFF))
        result.code = SizeError;
    if (result.code < 0) return result;

    BinaryFile source;
    source.OpenRead(sourcePath);
    const int64_t total = source.Size64();
    FileSource plain(source);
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

namespace {

SealedResult SealStreamChecked(ByteSource& plain, ByteSink& out, const std::string& password,
                               const std::string& storedName, int logN, const std::uint8_t* salt,
                               const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress,
                               bool nameRule) {
    SealedResult result;
    std::string nameUtf8;
    result.code = CheckSealInputs(password, storedName, logN, nameUtf8, result, nameRule);
    if (result.code < 0) return result;
    const SealInputs in{&password, &nameUtf8, logN, salt, prefix, stub.empty() ? nullptr : &stub};
    result = Seal(plain, out, in, -1, progress);
    result.name = storedName;
    return result;
}

}  // namespace

SealedResult SealStreamWith(ByteSource& plain, ByteSink& out, const std::string& password,
                            const std::string& storedName, int logN, const std::uint8_t* salt,
                            const std::uint8_t* prefix, const std::string& stub, const ProgressCallback& progress) {
    return SealStreamChecked(plain, out, password, storedName, logN, salt, prefix, stub, progress, true);
}

SealedResult SealStreamWithAnyName(ByteSource& plain, ByteSink& out, const std::string& password,
                                   const std::string& storedName, int logN) {
    std::uint8_t salt[KR2_SALT_SIZE], prefix[KR2_NONCE_PREFIX_SIZE];
    crypto::RandomBytes(salt, sizeof salt);
    crypto::RandomBytes(prefix, sizeof prefix);
    return SealStreamChecked(plain, out, password, storedName, logN, salt, prefix, std::string(), {}, false);
}

SealedResult ProbeSealed(const std::string& path, const std::string& password) {
    SealedResult result;
    OpenedFile f;
    OpenFileToName(path, password, f, result);
    if (result.code == 0) result.size = f.info.plainSize;
    return result;
}

SealedResult DecryptSealed(const std::string& path, const std::string& password, const std::string& targetPath,
                           bool replace, const ProgressCallback& progress, const std::string& folder) {
    SealedResult result;
    OpenedFile f;
    OpenFileToName(path, password, f, result, targetPath.empty());
    if (result.code == 0 && targetPath.empty() && os::NameTooLong(f.nameUtf8)) {
        // Allowed by the format, but no file here can have it: said as such.
        result.code = FileNameError;
        result.nameStatus = KR_NAME_TOO_LONG;
    }
    if (result.code < 0) return result;
    const std::string target = RestoredPath(path, targetPath, folder, result.name);
    result.outputPath = target;
    if (SameFile(target, path)) {
        result.code = SameFileError;
        return result;
    }
    if (!replace && NameTaken(target)) {
        result.code = TargetExistsError;
        return result;
    }
    PendingFile pending(target);
    FileSink sink(pending.File());
    SealedResult chunks = WithName(f.opener->OpenChunks(*f.source, sink, f.info.plainSize, progress), result);
    if (chunks.code < 0) {
        pending.Abandon();
        chunks.size = 0;
        chunks.dataEnd = f.span.end;
        return chunks;
    }
    pending.Commit(replace, FinalReport(progress, chunks.size, f.info.plainSize < 0 ? chunks.size : f.info.plainSize));
    return chunks;
}

SealedResult DecryptSealedTo(const std::string& path, const std::string& password, ByteSink& out,
                             const ProgressCallback& progress) {
    SealedResult result;
    OpenedFile f;
    OpenFileToName(path, password, f, result, false);
    if (result.code < 0) return result;
    SealedResult chunks = WithName(f.opener->OpenChunks(*f.source, out, f.info.plainSize, progress), result);
    if (chunks.code < 0) chunks.dataEnd = f.span.end;
    return chunks;
}

namespace {

// Bytes already read, then the rest of a stream, with the stream's last
// `holdBack` bytes kept back (an executable container's StubSize).
class HeldSource : public ByteSource {
public:
    HeldSource(std::vector<std::uint8_t> first, ByteSource& rest, std::size_t holdBack)
        : pending_(std::move(first)), rest_(rest), holdBack_(holdBack) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        if (pending_.size() - at_ < count + holdBack_ && !ended_) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at_));
            at_ = 0;
            const std::size_t have = pending_.size();
            pending_.resize(std::max(have, count + holdBack_));
            const std::size_t got = ReadFull(rest_, pending_.data() + have, pending_.size() - have);
            ended_ = have + got < pending_.size();
            pending_.resize(have + got);
        }
        const std::size_t left = pending_.size() - at_;
        const std::size_t give = left > holdBack_ ? std::min(count, left - holdBack_) : 0;
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(at_), give, buffer);
        at_ += give;
        return give;
    }
    // What was kept back, once the stream has ended: exactly holdBack bytes.
    bool Held(std::vector<std::uint8_t>& held) const {
        if (!ended_ || pending_.size() - at_ != holdBack_) return false;
        held.assign(pending_.begin() + static_cast<std::ptrdiff_t>(at_), pending_.end());
        return true;
    }

private:
    std::vector<std::uint8_t> pending_;
    std::size_t at_ = 0;
    ByteSource& rest_;
    std::size_t holdBack_;
    bool ended_ = false;
};

bool StartsWithMagic(const std::uint8_t* bytes) { return std::equal(bytes, bytes + KR2_MAGIC_SIZE, KR2_MAGIC); }

// Where a container starts in a stream's first bytes: 0 when they start with
// the magic; for a program in front ("MZ"), the first offset below 64 KiB
// where a header passes its version and check value; -1 for none.
int64_t FindStreamContainer(const std::vector<std::uint8_t>& head) {
    if (head.size() >= KR2_MAGIC_SIZE && StartsWithMagic(head.data())) return 0;
    if (head.size() < 2 || head[0] != 'M' || head[1] != 'Z') return -1;
    for (std::size_t t = 1; t <= 0xFFFF && t + HeaderSize <= head.size(); ++t) {
        const std::uint8_t* h = head.data() + t;
        if (StartsWithMagic(h) && h[KR2_VERSION_OFFSET] == KR2_VERSION && HeaderCheckHolds(h))
            return static_cast<int64_t>(t);
    }
    return -1;
}

// A stream's container, plain or executable, with the password's bytes or
// scrypt's output given (one of the two).
SealedResult OpenAnyStream(ByteSource& sealed, ByteSink& out, const std::string* passwordUtf8,
                           const std::uint8_t* derived, SealedHeaderInfo& info, const ProgressCallback& progress) {
    SealedResult result;
    // The plain variant starts with the magic; the executable one with the
    // stub, whose size only its last two bytes tell: the header is found by
    // content in the first 64 KiB, and those two bytes are held back.
    std::vector<std::uint8_t> head(KR2_MAGIC_SIZE);
    head.resize(ReadFull(sealed, head.data(), head.size()));
    if (head.size() == KR2_MAGIC_SIZE && !StartsWithMagic(head.data()) && head[0] == 'M' && head[1] == 'Z') {
        head.resize(0xFFFF + HeaderSize);
        head.resize(KR2_MAGIC_SIZE + ReadFull(sealed, head.data() + KR2_MAGIC_SIZE, head.size() - KR2_MAGIC_SIZE));
    }
    const int64_t start = FindStreamContainer(head);
    if (start < 0) {
        result.code = NotContainer;
        return result;
    }
    head.erase(head.begin(), head.begin() + start);
    HeldSource source(std::move(head), sealed, start > 0 ? KR2_STUB_SIZE_SIZE : 0);
    Opener opener(start);
    info.executable = start > 0;
    result.code = opener.ReadUpToKey(source, info, result);
    if (result.code == 0)
        result.code = passwordUtf8 ? opener.OpenName(*passwordUtf8, result.name, result)
                                   : opener.OpenNameWith(derived, result.name, result);
    if (result.code == FileNameError) result.code = 0;  // the stream's output is the caller's
    if (result.code < 0) return result;
    SealedResult chunks = WithName(opener.OpenChunks(source, out, -1, progress), result);
    std::vector<std::uint8_t> trailer;
    if (chunks.code == 0 && start > 0 &&
        (!source.Held(trailer) || (trailer[0] | (trailer[1] << 8)) != static_cast<int>(start))) {
        // The chunks ended where the stream's last two bytes do not name the stub.
        chunks.code = DamagedError;
        chunks.damage = Damage::TrailingData;
        const int64_t pieces = std::max<int64_t>(1, (chunks.size + ChunkSize - 1) / static_cast<int64_t>(ChunkSize));
        chunks.damagedAt = opener.FirstChunk() + chunks.size + pieces * static_cast<int64_t>(TagSize);
        chunks.verifiedEnd = chunks.damagedAt;  // every chunk up to there verified
    }
    return chunks;
}

}  // namespace

SealedResult OpenStream(ByteSource& sealed, ByteSink& out, const std::string& password,
                        const ProgressCallback& progress) {
    if (!PasswordUsable(password)) {
        SealedResult result;
        result.code = TextEncodingError;
        return result;
    }
    SealedHeaderInfo info;
    return OpenAnyStream(sealed, out, &password, nullptr, info, progress);
}

SealedResult OpenStreamWithKey(ByteSource& sealed, ByteSink& out, const std::uint8_t* derived, SealedHeaderInfo& info,
                               const ProgressCallback& progress) {
    return OpenAnyStream(sealed, out, nullptr, derived, info, progress);
}

}  // namespace kagiroku
