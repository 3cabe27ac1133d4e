// The cryptography format 2 needs, from the platform: OpenSSL's libcrypto on
// Linux (CryptoOpenSsl.cpp), CNG from bcrypt.dll on Windows (CryptoCng.cpp).
// Nothing here is written by hand but scrypt's mixing step (ScryptMix.c),
// which CNG lacks and which runs faster than OpenSSL's: both platforms put
// their own PBKDF2 around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace kagiroku {
namespace crypto {

constexpr std::size_t KeySize = 32;    // AES-256
constexpr std::size_t NonceSize = 12;  // GCM's 96-bit nonce
constexpr std::size_t TagSize = 16;

// The platform refused a call it should never refuse (no random bytes, no
// cipher). Out of memory for scrypt is reported by Scrypt's result instead.
class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const std::string& what) : std::runtime_error(what) {}
};

// Overwrites count bytes so the compiler cannot drop it (OPENSSL_cleanse,
// SecureZeroMemory).
void Wipe(void* buffer, std::size_t count);

// A byte string that is wiped when it goes: passwords, keys, plaintext names.
struct WipedBytes {
    std::string bytes;
    WipedBytes() = default;
    explicit WipedBytes(std::string text) : bytes(std::move(text)) {}
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes();

    // Keeps the bytes' room, made at least capacity bytes long first, locked
    // in memory (see LockMemory) until this goes. The bytes must then stay
    // within that room: fill them with assign, append or push_back, never by
    // assigning another string (which would bring its own buffer).
    void Lock(std::size_t capacity = 0);

private:
    const void* locked_ = nullptr;
    std::size_t lockedSize_ = 0;
};

// Keeps the pages of [data, data + size) in memory, never written to swap
// (mlock, VirtualLock), where the system allows; a refusal (a limit on locked
// memory) is tolerated. Pages are counted: each LockMemory needs its
// UnlockMemory with the same range.
void LockMemory(const void* data, std::size_t size);
void UnlockMemory(const void* data, std::size_t size);

// count bytes from the system's random generator.
void RandomBytes(void* buffer, std::size_t count);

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

    struct Impl;

private:
    Impl* impl_;
};

}  // namespace crypto
}  // namespace kagiroku
