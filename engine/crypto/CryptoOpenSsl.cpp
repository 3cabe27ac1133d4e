// The crypto interface on OpenSSL's libcrypto (Linux).
#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>

#include "engine/core/SecretMemory.h"
#include "engine/crypto/Crypto.h"

namespace kagiroku {
namespace crypto {

namespace {

[[noreturn]] void Raise(const char* what) {
    ERR_clear_error();
    throw CryptoError(what);
}

int AsInt(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw CryptoError("a block too large for the cipher");
    return static_cast<int>(size);
}

}  // namespace

bool Scrypt(const std::string& password, const std::uint8_t* salt, std::size_t saltSize, int logN, int r, int p,
            std::uint8_t* key, std::size_t keySize) {
    const uint64_t n = uint64_t{1} << logN;
    // OpenSSL's own ceiling is 32 MiB; ours is the working memory plus room.
    const uint64_t maxMemory = 128 * static_cast<uint64_t>(r) * (n + static_cast<uint64_t>(p) + 2) + (1 << 20);
    if (EVP_PBE_scrypt(password.data(), password.size(), salt, saltSize, n, static_cast<uint64_t>(r),
                       static_cast<uint64_t>(p), maxMemory, key, keySize) == 1)
        return true;
    // The one failure of valid parameters is memory that cannot be had.
    ERR_clear_error();
    return false;
}

struct Aead::Impl {
    std::uint8_t key[KeySize];
    EVP_CIPHER_CTX* context = nullptr;
};

Aead::Aead(const std::uint8_t key[KeySize]) : impl_(new Impl) {
    std::copy(key, key + KeySize, impl_->key);
    impl_->context = EVP_CIPHER_CTX_new();
    if (!impl_->context) {
        Wipe(impl_->key, KeySize);
        delete impl_;
        Raise("no cipher context");
    }
}

Aead::~Aead() {
    EVP_CIPHER_CTX_free(impl_->context);
    Wipe(impl_->key, KeySize);
    delete impl_;
}

void Aead::Seal(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize,
                const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::uint8_t tag[TagSize]) {
    EVP_CIPHER_CTX* c = impl_->context;
    int n = 0;
    if (EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, impl_->key, nonce) != 1 ||
        (aadSize > 0 && EVP_EncryptUpdate(c, nullptr, &n, aad, AsInt(aadSize)) != 1) ||
        (size > 0 && EVP_EncryptUpdate(c, out, &n, in, AsInt(size)) != 1) ||
        EVP_EncryptFinal_ex(c, out + size, &n) != 1 ||
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, static_cast<int>(TagSize), tag) != 1)
        Raise("AES-GCM sealing failed");
}

bool Aead::Open(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize,
                const std::uint8_t* in, std::size_t size, const std::uint8_t tag[TagSize], std::uint8_t* out) {
    EVP_CIPHER_CTX* c = impl_->context;
    int n = 0;
    std::uint8_t expected[TagSize];
    std::copy(tag, tag + TagSize, expected);
    if (EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, impl_->key, nonce) != 1 ||
        (aadSize > 0 && EVP_DecryptUpdate(c, nullptr, &n, aad, AsInt(aadSize)) != 1) ||
        (size > 0 && EVP_DecryptUpdate(c, out, &n, in, AsInt(size)) != 1) ||
        EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, static_cast<int>(TagSize), expected) != 1)
        Raise("AES-GCM opening failed");
    // The final step is where the tag is compared.
    const bool verified = EVP_DecryptFinal_ex(c, out + size, &n) == 1;
    ERR_clear_error();
    return verified;
}

}  // namespace crypto
}  // namespace kagiroku
