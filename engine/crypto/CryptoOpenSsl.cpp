// The crypto interface on OpenSSL's libcrypto (Linux). scrypt is OpenSSL's
// PBKDF2 around our own ROMix (ScryptMix.c), the mixing step both programs
// share, which is faster than OpenSSL's.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <sys/mman.h>

#include <climits>
#include <cstdint>

#include "engine/core/SecretMemory.h"
#include "engine/crypto/Crypto.h"
#include "engine/crypto/ScryptMix.h"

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

// PBKDF2-HMAC-SHA-256 with one iteration, as scrypt uses it on both sides of ROMix.
void Pbkdf2(const std::string& password, const void* salt, std::size_t saltSize, std::uint8_t* out,
            std::size_t outSize) {
    if (PKCS5_PBKDF2_HMAC(password.data(), AsInt(password.size()), static_cast<const unsigned char*>(salt),
                          AsInt(saltSize), 1, EVP_sha256(), AsInt(outSize), out) != 1)
        Raise("PBKDF2 failed");
}

// scrypt's working memory: V, XY, then the p blocks B, mapped on their own
// (page-aligned). Wiped and unmapped when it goes. Huge pages were tried: on
// the reference machine the kernel's work to find them costs more than the
// fewer page faults save from 2^19 on.
class ScryptMemory {
public:
    explicit ScryptMemory(std::size_t size) : size_(size) {
        void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) base_ = mapped;
    }
    ~ScryptMemory() {
        if (!base_) return;
        OPENSSL_cleanse(base_, size_);
        munmap(base_, size_);
    }
    ScryptMemory(const ScryptMemory&) = delete;
    ScryptMemory& operator=(const ScryptMemory&) = delete;
    std::uint8_t* Get() const { return static_cast<std::uint8_t*>(base_); }

private:
    void* base_ = nullptr;
    std::size_t size_;
};

}  // namespace

bool Scrypt(const std::string& password, const std::uint8_t* salt, std::size_t saltSize, int logN, int r, int p,
            std::uint8_t* key, std::size_t keySize) {
    // RFC 7914's bounds (r * p < 2^30), and N within what ROMix takes.
    if (logN < 1 || logN > 31 || r < 1 || p < 1 || static_cast<std::uint64_t>(r) * p >= (1u << 30))
        Raise("scrypt parameters out of range");
    const std::uint64_t blockSize = 128 * static_cast<std::uint64_t>(r);
    const std::uint64_t blocksSize = blockSize * static_cast<std::uint64_t>(p);
    const std::uint64_t vSize = blockSize << logN;
    const std::uint64_t xySize = KR_SCRYPT_XY_SIZE(r);
    const std::uint64_t total = vSize + xySize + blocksSize;
    if (blocksSize > INT_MAX) Raise("scrypt parameters out of range");
    if (total > SIZE_MAX) return false;
    const ScryptMemory memory(static_cast<std::size_t>(total));
    if (!memory.Get()) return false;
    std::uint8_t* v = memory.Get();
    std::uint8_t* xy = v + vSize;
    std::uint8_t* blocks = xy + xySize;

    Pbkdf2(password, salt, saltSize, blocks, static_cast<std::size_t>(blocksSize));
    for (int i = 0; i < p; ++i)
        kr_scrypt_romix(blocks + i * blockSize, static_cast<unsigned>(r), 1ul << logN, v, xy);
    Pbkdf2(password, blocks, static_cast<std::size_t>(blocksSize), key, keySize);
    return true;
}

struct Aead::Impl {
    std::uint8_t key[KeySize];
    EVP_CIPHER_CTX* context = nullptr;
};

Aead::Aead(const std::uint8_t key[KeySize]) : impl_(new Impl) {
    std::copy(key, key + KeySize, impl_->key);
    impl_->context = EVP_CIPHER_CTX_new();
    // The key is scheduled once; each chunk then sets only its nonce.
    if (!impl_->context || EVP_CipherInit_ex(impl_->context, EVP_aes_256_gcm(), nullptr, impl_->key, nullptr, 1) != 1) {
        EVP_CIPHER_CTX_free(impl_->context);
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

std::unique_ptr<Aead> Aead::Twin() const { return std::unique_ptr<Aead>(new Aead(impl_->key)); }

void Aead::Seal(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize,
                const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::uint8_t tag[TagSize]) {
    EVP_CIPHER_CTX* c = impl_->context;
    int n = 0;
    if (EVP_EncryptInit_ex(c, nullptr, nullptr, nullptr, nonce) != 1 ||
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
    if (EVP_DecryptInit_ex(c, nullptr, nullptr, nullptr, nonce) != 1 ||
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
