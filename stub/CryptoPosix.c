/* Format 2's cryptography for the stub's POSIX console build: OpenSSL's
   libcrypto (scrypt, AES-256-GCM), as the engine on Linux uses it. */
#include <errno.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "stub/Stub.h"

/* The AES key given to PlatformAeadBegin; each PlatformAeadOpen reads it until PlatformAeadEnd
   cleanses it. */
static unsigned char aeadKey[32];

int32_t PlatformScrypt(const unsigned char* password, uint32_t n, const unsigned char* salt, unsigned logN,
                       unsigned char* key) {
    /* Room for N = 2^20 with r = 8 (1 GiB) and the blocks around it. */
    const uint64_t memory = (uint64_t)1 << 31;
    /* scrypt with the 16-byte salt, N = 2^logN, r = 8 and p = 1, writing KR2_DERIVED_SIZE bytes
       into key. Any failure of the call, whether too little memory or a bad parameter, comes back
       as -ENOMEM. */
    return EVP_PBE_scrypt((const char*)password, n, salt, 16, (uint64_t)1 << logN, 8, 1, memory, key,
                          KR2_DERIVED_SIZE) == 1
               ? 0
               : -ENOMEM;
}

int32_t PlatformAeadBegin(const unsigned char* key) {
    for (int i = 0; i < 32; ++i)
        aeadKey[i] = key[i];
    return 0;
}

int32_t PlatformAeadOpen(const unsigned char* nonce, const unsigned char* aad, uint32_t aadSize, unsigned char* data,
                         uint32_t size, const unsigned char* tag) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int out = 0, opened = 0;
    if (!context) return -ENOMEM;
    /* AES-256-GCM with a 12-byte nonce, deciphering data in place. The result is 1 when the
       16-byte tag matches, and 0 when it does not; data then already holds the unchecked output.
       The result is -EIO when the setup failed. An empty AAD or empty data skips its update. */
    int ready = EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), NULL, NULL, NULL) == 1 &&
                EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, NULL) == 1 &&
                EVP_DecryptInit_ex(context, NULL, NULL, aeadKey, nonce) == 1 &&
                (aadSize == 0 || EVP_DecryptUpdate(context, NULL, &out, aad, (int)aadSize) == 1) &&
                (size == 0 || EVP_DecryptUpdate(context, data, &out, data, (int)size) == 1) &&
                EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, (void*)tag) == 1;
    if (ready) opened = EVP_DecryptFinal_ex(context, data + size, &out) == 1;
    EVP_CIPHER_CTX_free(context);
    return ready ? opened : -EIO;
}

void PlatformAeadEnd(void) { OPENSSL_cleanse(aeadKey, sizeof aeadKey); }
