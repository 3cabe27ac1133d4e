// Format 2's clear header: writing it, and the checks a reader makes before
// any key (docs/FORMAT.md).
#include <algorithm>

#include "engine/format/Crc32.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {
namespace sealed {

// The caller must supply at least KR2_MAGIC_SIZE readable bytes.
bool StartsWithMagic(const std::uint8_t* bytes) { return std::equal(bytes, bytes + KR2_MAGIC_SIZE, KR2_MAGIC); }

bool HeaderCheckHolds(const std::uint8_t* header) {
    // The check value is stored little-endian. The top byte is widened before its shift by 24, so
    // a high bit set cannot overflow an int.
    const unsigned long check = header[KR2_HEADER_CHECK_OFFSET] | (header[KR2_HEADER_CHECK_OFFSET + 1] << 8) |
                                (header[KR2_HEADER_CHECK_OFFSET + 2] << 16) |
                                (static_cast<unsigned long>(header[KR2_HEADER_CHECK_OFFSET + 3]) << 24);
    // The CRC-32 covers every header byte before the check field.
    return check == kr_crc32(header, KR2_HEADER_CHECK_OFFSET);
}

void MakeHeader(const SealInputs& in, std::size_t nameBlockSize, const std::uint8_t* commitment,
                std::uint8_t header[HeaderSize]) {
    std::copy_n(KR2_MAGIC, KR2_MAGIC_SIZE, header);
    // Flags are always zero, and r and p are always the fixed constants. ReadUpToKey refuses any
    // other values.
    header[KR2_VERSION_OFFSET] = KR2_VERSION;
    header[KR2_FLAGS_OFFSET] = 0;
    header[KR2_LOGN_OFFSET] = static_cast<std::uint8_t>(in.logN);
    header[KR2_R_OFFSET] = KR2_SCRYPT_R;
    header[KR2_P_OFFSET] = KR2_SCRYPT_P;
    std::copy(in.salt, in.salt + KR2_SALT_SIZE, header + KR2_SALT_OFFSET);
    std::copy(in.prefix, in.prefix + KR2_NONCE_PREFIX_SIZE, header + KR2_NONCE_PREFIX_OFFSET);
    // The name block size is written little-endian in two bytes.
    header[KR2_NAME_BLOCK_SIZE_OFFSET] = static_cast<std::uint8_t>(nameBlockSize & 0xFF);
    header[KR2_NAME_BLOCK_SIZE_OFFSET + 1] = static_cast<std::uint8_t>(nameBlockSize >> 8);
    std::copy(commitment, commitment + KR2_COMMITMENT_SIZE, header + KR2_COMMITMENT_OFFSET);
    // The check is computed last, once every field before it has been filled.
    const unsigned long check = kr_crc32(header, KR2_HEADER_CHECK_OFFSET);
    for (int i = 0; i < KR2_HEADER_CHECK_SIZE; ++i)
        header[KR2_HEADER_CHECK_OFFSET + i] = static_cast<std::uint8_t>(check >> (8 * i));
}

EngineStatus Opener::ReadUpToKey(ByteSource& source, SealedHeaderInfo& info, EngineResult& result) {
    const std::size_t got = ReadFull(source, header_, HeaderSize);
    // Too few bytes or a wrong magic is reported as NotContainer, not as damage.
    if (got < KR2_MAGIC_SIZE || !std::equal(header_, header_ + KR2_MAGIC_SIZE, KR2_MAGIC))
        return EngineStatus::NotContainer;
    // The version byte itself is missing.
    if (got <= KR2_VERSION_OFFSET) return HeaderDamaged(result, HeaderField::CutShort);
    info.version = header_[KR2_VERSION_OFFSET];
    // A newer version may lay its header out otherwise: no more is read.
    if (info.version > KR2_VERSION) return EngineStatus::NewerVersion;
    // Only a version above KR2_VERSION is treated as newer. A lower one is damage.
    if (info.version != KR2_VERSION) return HeaderDamaged(result, HeaderField::Version);
    // A short header is judged only once the version is known to match.
    if (got < HeaderSize) return HeaderDamaged(result, HeaderField::CutShort);
    // The fields below are read only from a header whose check value holds.
    if (!HeaderCheckHolds(header_)) return HeaderDamaged(result, HeaderField::Checksum);
    info.flags = header_[KR2_FLAGS_OFFSET];
    info.logN = header_[KR2_LOGN_OFFSET];
    info.r = header_[KR2_R_OFFSET];
    info.p = header_[KR2_P_OFFSET];
    // Nonzero flags are taken as a newer version's header.
    if (info.flags != 0) return EngineStatus::NewerVersion;
    if (info.logN < KR2_LOGN_MIN || info.logN > KR2_LOGN_MAX || info.r != KR2_SCRYPT_R || info.p != KR2_SCRYPT_P)
        return EngineStatus::UnsupportedParameters;
    nameBlockSize_ = header_[KR2_NAME_BLOCK_SIZE_OFFSET] | (header_[KR2_NAME_BLOCK_SIZE_OFFSET + 1] << 8);
    // This subtraction wraps when the size is below a tag, but the first test below catches that
    // before plain is used.
    const std::size_t plain = nameBlockSize_ - TagSize;
    if (nameBlockSize_ < TagSize || plain % KR2_NAME_PAD != 0 || plain < KR2_MIN_NAME_PLAIN ||
        plain > KR2_MAX_NAME_PLAIN)
        return HeaderDamaged(result, HeaderField::NameBlockSize);
    // The name block, and the first chunk's tag at least: a file that
    // ends before is refused before any key is derived.
    nameBlock_.resize(nameBlockSize_);
    const std::size_t named = ReadFull(source, nameBlock_.data(), nameBlock_.size());
    // The lead tag is read only when the name block came complete.
    leadSize_ = named < nameBlock_.size() ? 0 : ReadFull(source, lead_, TagSize);
    if (named < nameBlock_.size() || leadSize_ < TagSize) {
        result.damage = DamageKind::CutShort;
        result.offset = FirstChunk();
        // Example: a complete name block followed by 5 lead bytes gives dataEnd = base_ +
        // HeaderSize + nameBlockSize_ + 5.
        result.dataEnd = base_ + static_cast<int64_t>(HeaderSize + named + leadSize_);
        return EngineStatus::Damaged;
    }
    return EngineStatus::Ok;
}

}  // namespace sealed
}  // namespace kagiroku
