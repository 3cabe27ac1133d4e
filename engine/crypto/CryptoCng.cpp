// The crypto interface on CNG, bcrypt.dll (Windows). scrypt is PBKDF2 from
// CNG around our own ROMix (ScryptMix.c), since CNG has no scrypt.
#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "engine/core/SecretMemory.h"
#include "engine/crypto/Crypto.h"
#include "engine/crypto/ScryptMix.h"

#ifndef STATUS_AUTH_TAG_MISMATCH
// Defined here only when the headers in use lack it; Open relies on this status to tell a failed
// tag from any other decryption failure.
#define STATUS_AUTH_TAG_MISMATCH static_cast<NTSTATUS>(0xC000A002L)
#endif

namespace kagiroku {
namespace crypto {

namespace {

[[noreturn]] void Raise(const char* what) { throw CryptoError(what); }

// CNG takes every length as a 32-bit ULONG, so a larger size raises here rather than being cut
// short in the cast.
ULONG AsUlong(std::size_t size) {
    if (size > ULONG_MAX) Raise("a block too large for the cipher");
    return static_cast<ULONG>(size);
}

// CNG's calls take writable pointers for what they only read.
PUCHAR Bytes(const void* p) { return static_cast<PUCHAR>(const_cast<void*>(p)); }

// An algorithm provider, closed when it goes.
class Algorithm {
public:
    // When opening fails the constructor throws, and no destructor runs, so ~Algorithm only ever
    // closes a handle that was opened.
    Algorithm(LPCWSTR name, ULONG flags) {
        if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, name, nullptr, flags)))
            Raise("no CNG algorithm provider");
    }
    ~Algorithm() { BCryptCloseAlgorithmProvider(handle_, 0); }
    Algorithm(const Algorithm&) = delete;
    Algorithm& operator=(const Algorithm&) = delete;
    BCRYPT_ALG_HANDLE Get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// PBKDF2-HMAC-SHA-256 with one iteration, as scrypt uses it on both sides of ROMix.
void Pbkdf2(const Algorithm& hmac, const std::string& password, const void* salt, std::size_t saltSize,
            std::uint8_t* out, std::size_t outSize) {
    // The iteration count of 1 is what scrypt asks of PBKDF2; each length goes through AsUlong.
    if (!BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(hmac.Get(), Bytes(password.data()), AsUlong(password.size()), Bytes(salt),
                                              AsUlong(saltSize), 1, out, AsUlong(outSize), 0)))
        Raise("PBKDF2 failed");
}

// scrypt's working memory: V (page-aligned), XY, then the p blocks B. Wiped
// and released when it goes.
class ScryptMemory {
public:
    // On failure base_ stays null, Get() returns null and Scrypt returns false.
    explicit ScryptMemory(std::size_t size) : size_(size) {
        base_ = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    ~ScryptMemory() {
        if (!base_) return;
        // SecureZeroMemory cannot be optimised away, so V, XY and B, which hold what the password
        // was mixed through, are wiped before the pages are released.
        SecureZeroMemory(base_, size_);
        VirtualFree(base_, 0, MEM_RELEASE);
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
    // For logN = 20, r = 8, p = 1: blockSize 1024, blocksSize 1024, vSize 1024 << 20 = 1073741824,
    // xySize 2048, total 1073744896 bytes.
    const std::uint64_t blockSize = 128 * static_cast<std::uint64_t>(r);
    const std::uint64_t blocksSize = blockSize * static_cast<std::uint64_t>(p);
    const std::uint64_t vSize = blockSize << logN;
    const std::uint64_t xySize = KR_SCRYPT_XY_SIZE(r);
    const std::uint64_t total = vSize + xySize + blocksSize;
    // blocksSize is the output length of the first PBKDF2 and the salt length of the second, both
    // passed as ULONG, so a bad value raises instead of returning false.
    if (blocksSize > ULONG_MAX) Raise("scrypt parameters out of range");
    // A total beyond size_t on a 32-bit build is handled like a refused allocation.
    if (total > SIZE_MAX) return false;
    ScryptMemory memory(static_cast<std::size_t>(total));
    if (!memory.Get()) return false;
    // V comes first, at the page-aligned base; vSize is a multiple of 128, so XY and B behind it
    // stay aligned for 32-bit words.
    std::uint8_t* v = memory.Get();
    std::uint8_t* xy = v + vSize;
    std::uint8_t* blocks = xy + xySize;

    const Algorithm hmac(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    Pbkdf2(hmac, password, salt, saltSize, blocks, static_cast<std::size_t>(blocksSize));
    // The p blocks are mixed one after another through the same V and XY, so memory is needed for
    // only one ROMix at a time.
    for (int i = 0; i < p; ++i)
        kr_scrypt_romix(blocks + i * blockSize, static_cast<unsigned>(r), 1ul << logN, v, xy);
    // B, now mixed, serves as the salt of the final PBKDF2, which gives the key.
    Pbkdf2(hmac, password, blocks, static_cast<std::size_t>(blocksSize), key, keySize);
    return true;
}

struct Aead::Impl {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE key = nullptr;
    PUCHAR keyObject = nullptr;  // the key schedule, ours so that it is wiped
    ULONG keyObjectSize = 0;

    // The key is destroyed before its key object is wiped and freed, and the provider it came from
    // is closed last.
    ~Impl() {
        if (key) BCryptDestroyKey(key);
        if (keyObject) {
            SecureZeroMemory(keyObject, keyObjectSize);
            delete[] keyObject;
        }
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

namespace {

// AES in GCM mode, with room for a key schedule.
std::unique_ptr<Aead::Impl> OpenGcm() {
    // Held in a unique_ptr, so a throw partway through still runs ~Impl, which frees only what was
    // opened.
    std::unique_ptr<Aead::Impl> m(new Aead::Impl);
    ULONG got = 0;
    // The chaining mode is set on the provider, so every key made from it is GCM;
    // BCRYPT_OBJECT_LENGTH gives the size of the key object the provider needs.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&m->algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(BCryptSetProperty(m->algorithm, BCRYPT_CHAINING_MODE, Bytes(BCRYPT_CHAIN_MODE_GCM),
                                          sizeof BCRYPT_CHAIN_MODE_GCM, 0)) ||
        !BCRYPT_SUCCESS(BCryptGetProperty(m->algorithm, BCRYPT_OBJECT_LENGTH, Bytes(&m->keyObjectSize),
                                          sizeof m->keyObjectSize, &got, 0)))
        Raise("no AES-GCM in CNG");
    m->keyObject = new UCHAR[m->keyObjectSize];
    return m;
}

}  // namespace

// The Impl is handed to impl_ only once the key exists; if any step fails, ~Impl cleans up through
// the unique_ptr.
Aead::Aead(const std::uint8_t key[KeySize]) {
    std::unique_ptr<Impl> m = OpenGcm();
    if (!BCRYPT_SUCCESS(
            BCryptGenerateSymmetricKey(m->algorithm, &m->key, m->keyObject, m->keyObjectSize, Bytes(key), KeySize, 0)))
        Raise("no AES-GCM key");
    impl_ = m.release();
}

// The twin opens its own provider and duplicates the key handle into its own key object, so it
// needs no copy of the raw key bytes.
std::unique_ptr<Aead> Aead::Twin() const {
    std::unique_ptr<Impl> m = OpenGcm();
    if (!BCRYPT_SUCCESS(BCryptDuplicateKey(impl_->key, &m->key, m->keyObject, m->keyObjectSize, 0)))
        Raise("no AES-GCM key");
    return std::unique_ptr<Aead>(new Aead(m.release()));
}

Aead::~Aead() { delete impl_; }

namespace {

// The returned struct points into the caller's buffers: Seal has CNG write the tag through pbTag,
// Open has it read from there.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO GcmInfo(const std::uint8_t* nonce, const std::uint8_t* aad, std::size_t aadSize,
                                              const std::uint8_t* tag) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = Bytes(nonce);
    info.cbNonce = NonceSize;
    info.pbAuthData = aadSize > 0 ? Bytes(aad) : nullptr;
    info.cbAuthData = AsUlong(aadSize);
    info.pbTag = Bytes(tag);
    info.cbTag = TagSize;
    return info;
}

}  // namespace

void Aead::Seal(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize,
                const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::uint8_t tag[TagSize]) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, aad, aadSize, tag);
    ULONG done = 0;
    // When size is 0, null buffers are passed and GCM still produces a tag over the AAD; since GCM
    // adds no padding, done must equal size.
    if (!BCRYPT_SUCCESS(BCryptEncrypt(impl_->key, size > 0 ? Bytes(in) : nullptr, AsUlong(size), &info, nullptr, 0,
                                      size > 0 ? out : nullptr, AsUlong(size), &done, 0)) ||
        done != size)
        Raise("AES-GCM sealing failed");
}

bool Aead::Open(const std::uint8_t nonce[NonceSize], const std::uint8_t* aad, std::size_t aadSize,
                const std::uint8_t* in, std::size_t size, const std::uint8_t tag[TagSize], std::uint8_t* out) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info = GcmInfo(nonce, aad, aadSize, tag);
    ULONG done = 0;
    const NTSTATUS status = BCryptDecrypt(impl_->key, size > 0 ? Bytes(in) : nullptr, AsUlong(size), &info, nullptr, 0,
                                          size > 0 ? out : nullptr, AsUlong(size), &done, 0);
    // A wrong tag is the only decryption failure reported as false; every other one raises.
    if (status == STATUS_AUTH_TAG_MISMATCH) return false;
    if (!BCRYPT_SUCCESS(status) || done != size) Raise("AES-GCM opening failed");
    return true;
}

}  // namespace crypto
}  // namespace kagiroku
