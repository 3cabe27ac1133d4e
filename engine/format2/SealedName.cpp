// Format 2's name block: the stored name sealed under the clear header, its
// checks before writing, and opening it with the password.
#include <algorithm>

#include "engine/format/StoredName.h"
#include "engine/format2/SealedParts.h"

namespace kagiroku {
namespace sealed {

namespace {

// NameLength, Name, and zero bytes up to a multiple of KR2_NAME_PAD.
void MakeNamePlain(const std::string& name, WipedBytes& plain) {
    const std::size_t used = 2 + name.size();
    const std::size_t size = (used + KR2_NAME_PAD - 1) / KR2_NAME_PAD * KR2_NAME_PAD;
    plain.bytes.assign(size, '\0');
    plain.bytes[0] = static_cast<char>(name.size() & 0xFF);
    plain.bytes[1] = static_cast<char>(name.size() >> 8);
    std::copy(name.begin(), name.end(), plain.bytes.begin() + 2);
}

// Names written from now on mean the same file on every system.
int NameStatus(const std::string& utf8) {
    return kr_portable_name_status(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), KR2_MAX_NAME);
}

}  // namespace

EngineStatus CheckSealInputs(const std::string& password, const std::string& name, int logN, std::string& nameUtf8,
                             EngineResult& result, bool nameRule) {
    if (!PasswordUsable(password)) return EngineStatus::PasswordNotStorable;
    if (!ToUtf8Text(name, nameUtf8)) return EngineStatus::NameNotStorable;
    if (password.empty() || password.size() > KR2_MAX_PASSWORD) return EngineStatus::PasswordLength;
    result.nameStatus = NameStatus(nameUtf8);
    const bool fits = !nameUtf8.empty() && nameUtf8.size() <= KR2_MAX_NAME;
    if (nameRule ? result.nameStatus != KR_NAME_OK : !fits) return EngineStatus::NameRefused;
    if (logN < KR2_LOGN_MIN || logN > KR2_LOGN_MAX) return EngineStatus::UnsupportedParameters;
    return EngineStatus::Ok;
}

void WriteHeaderAndName(ByteSink& out, crypto::Aead& aead, const std::uint8_t* commitment, const SealInputs& in) {
    WipedBytes plain;
    MakeNamePlain(*in.name, plain);
    const std::size_t blockSize = plain.bytes.size() + TagSize;
    std::uint8_t header[HeaderSize];
    MakeHeader(in, blockSize, commitment, header);
    out.Write(header, HeaderSize);

    std::vector<std::uint8_t> block(blockSize);
    std::uint8_t nonce[KR2_NONCE_SIZE];
    MakeNonce(in.prefix, 0, KR2_NONCE_NAME_BLOCK, nonce);
    const auto* p = reinterpret_cast<const std::uint8_t*>(plain.bytes.data());
    aead.Seal(nonce, header, HeaderSize, p, plain.bytes.size(), block.data(), block.data() + plain.bytes.size());
    out.Write(block.data(), block.size());
}

EngineStatus Opener::OpenName(const std::string& passwordUtf8, std::string& nameUtf8, EngineResult& result) {
    Derived derived;
    if (!crypto::Scrypt(passwordUtf8, header_ + KR2_SALT_OFFSET, KR2_SALT_SIZE, header_[KR2_LOGN_OFFSET], KR2_SCRYPT_R,
                        KR2_SCRYPT_P, derived.bytes, sizeof derived.bytes))
        return EngineStatus::OutOfMemory;
    return OpenNameWith(derived.bytes, nameUtf8, result);
}

EngineStatus Opener::OpenNameWith(const std::uint8_t* derived, std::string& nameUtf8, EngineResult& result) {
    // The commitment is public: comparing it in the open gives nothing away.
    if (!std::equal(derived + KR2_KEY_SIZE, derived + KR2_DERIVED_SIZE, header_ + KR2_COMMITMENT_OFFSET))
        return EngineStatus::WrongPassword;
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
    // The rule of this system: names written before the portable rule stay
    // readable where they can be held as written.
    result.nameStatus = kr_restorable_name_status(p + 2, length, KR2_MAX_NAME);
    return result.nameStatus == KR_NAME_OK ? EngineStatus::Ok : EngineStatus::UnsafeStoredName;
}

}  // namespace sealed
}  // namespace kagiroku
