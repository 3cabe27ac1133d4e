// The cryptography format 2 needs, from the platform: OpenSSL's libcrypto on
// Linux (CryptoOpenSsl.cpp), CNG from bcrypt.dll on Windows (CryptoCng.cpp).
// Nothing here is written by hand but scrypt's mixing step (ScryptMix.c),
// which CNG lacks and which runs faster than OpenSSL's: both platforms put
// their own PBKDF2 around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/CryptoError.h"

namespace kagiroku {
namespace crypto {

constexpr std::size_t KeySize = 32;    // AES-256
constexpr std::size_t NonceSize = 12;  // GCM's 96-bit nonce
constexpr std::size_t TagSize = 16;

// scrypt (RFC 7914) of the password bytes with N = 2^logN, r, p into
// key[0..keySize). false when the working memory (128 * r * N bytes) cannot
// be had; CryptoError for any other failure.
bool Scrypt(const std::string& password, const std::uint8_t* salt, std::size_t saltSize, int logN, int r, int p,
            std::uint8_t* key, std::size_t keySize);

// AES-256-GCM under one key. Seal and Open work in place or between buffers
// (out may equal in); size may be 0.
class Aead {
public:
    explicit Aead(const std::uint8_t key[KeySize]);
    ~Aead();
    Aead(const Aead&) = delete;
    Aead& operator=(const Aead&) = delete;

    void Seal(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* in,
              std::size_t size, std::uint8_t* out, std::uint8_t tag[TagSize]);
    // false, with out's contents unspecified, when the tag does not verify.
    bool Open(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* in,
              std::size_t size, const std::uint8_t tag[TagSize], std::uint8_t* out);
    // Another Aead under the same key: one Aead serves one thread at a time.
    std::unique_ptr<Aead> Twin() const;

    struct Impl;

private:
    explicit Aead(Impl* impl) : impl_(impl) {}
    Impl* impl_;
};

}  // namespace crypto
}  // namespace kagiroku
