/* Format 2's cryptography for the stub's Windows part: CNG (bcrypt.dll) for
   PBKDF2-HMAC-SHA-256 and AES-256-GCM, and scrypt's mixing step from
   engine/crypto/ScryptMix.c between the two PBKDF2 steps, since CNG has no scrypt.
   bcrypt.dll is loaded from the system folder by its full path when a
   format-2 container needs it: never from the container's own folder, and
   format 1 runs without it. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <bcrypt.h>

#include "engine/crypto/ScryptMix.h"
#include "stub/Stub.h"

#ifndef STATUS_AUTH_TAG_MISMATCH
/* Some SDK headers lack this status. PlatformAeadOpen compares against it to tell a wrong tag from
   other failures. */
#define STATUS_AUTH_TAG_MISMATCH ((NTSTATUS)0xC000A002L)
#endif

/* The CNG functions the stub calls, looked up by name. */
enum { kOpen, kClose, kSetProperty, kGetProperty, kGenerateKey, kDestroyKey, kDecrypt, kPbkdf2, kCngCount };
/* Kept in the enum's order: LoadCng fills cng[i] from kCngNames[i], and the CNG macro reads an
   entry by that same index. */
static const char* const kCngNames[kCngCount] = {
    "BCryptOpenAlgorithmProvider",
    "BCryptCloseAlgorithmProvider",
    "BCryptSetProperty",
    "BCryptGetProperty",
    "BCryptGenerateSymmetricKey",
    "BCryptDestroyKey",
    "BCryptDecrypt",
    "BCryptDeriveKeyPBKDF2",
};
static FARPROC cng[kCngCount];

typedef NTSTATUS(WINAPI* OpenFn)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
typedef NTSTATUS(WINAPI* CloseFn)(BCRYPT_ALG_HANDLE, ULONG);
typedef NTSTATUS(WINAPI* SetPropertyFn)(BCRYPT_HANDLE, LPCWSTR, PUCHAR, ULONG, ULONG);
typedef NTSTATUS(WINAPI* GetPropertyFn)(BCRYPT_HANDLE, LPCWSTR, PUCHAR, ULONG, ULONG*, ULONG);
typedef NTSTATUS(WINAPI* GenerateKeyFn)(BCRYPT_ALG_HANDLE, BCRYPT_KEY_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);
typedef NTSTATUS(WINAPI* DestroyKeyFn)(BCRYPT_KEY_HANDLE);
typedef NTSTATUS(WINAPI* DecryptFn)(BCRYPT_KEY_HANDLE, PUCHAR, ULONG, VOID*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG*,
                                    ULONG);
typedef NTSTATUS(WINAPI* Pbkdf2Fn)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, PUCHAR, ULONG, ULONGLONG, PUCHAR, ULONG, ULONG);
/* Casts a looked-up entry to its call type through a plain function pointer. It is meaningful only
   after LoadCng returned 0. */
#define CNG(index, type) ((type)(void (*)(void))cng[index])

/* An NTSTATUS failure as a negative result. */
static int32_t Failed(NTSTATUS status) { return -(int32_t)((ULONG)status & 0x7FFFFFFF); }

/* Loads the library once per run. library is set only after every entry point resolved, so a
   failed attempt is tried again on the next call. */
static int32_t LoadCng(void) {
    static const WCHAR kName[] = L"\\bcrypt.dll";
    static HMODULE library;
    if (library) return 0;
    WCHAR path[MAX_PATH + sizeof kName / sizeof kName[0]];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    /* GetSystemDirectoryW returns the size it needs when the buffer is too small, so an n of
       MAX_PATH or more means the folder did not fit. */
    if (n == 0 || n >= MAX_PATH) return -ERROR_PATH_NOT_FOUND;
    /* Copies the name with its terminating zero; path has room for MAX_PATH characters plus all of
       kName. */
    for (UINT i = 0; i < sizeof kName / sizeof kName[0]; ++i)
        path[n + i] = kName[i];
    HMODULE loaded = LoadLibraryW(path);
    if (!loaded) return -(int32_t)(GetLastError() ? GetLastError() : ERROR_MOD_NOT_FOUND);
    for (int i = 0; i < kCngCount; ++i)
        if (!(cng[i] = GetProcAddress(loaded, kCngNames[i]))) return -ERROR_PROC_NOT_FOUND;
    library = loaded;
    return 0;
}

/* scrypt from its parts with r = 8 and p = 1. First, one-iteration PBKDF2-HMAC-SHA-256 turns the
   password and the 16-byte salt into one 1024-byte block. Next, kr_scrypt_romix mixes that block
   with N = 2^logN, using V and XY. Finally, a second one-iteration PBKDF2, with the block as its
   salt, gives KR2_DERIVED_SIZE bytes. */
int32_t PlatformScrypt(const unsigned char* password, uint32_t n, const unsigned char* salt, unsigned logN,
                       unsigned char* key) {
    enum { r = 8, kBlock = 128 * r };
    int32_t result = LoadCng();
    if (result < 0) return result;
    SIZE_T vSize = (SIZE_T)KR_SCRYPT_V_SIZE(r, 1ul << logN), xySize = KR_SCRYPT_XY_SIZE(r);
    SIZE_T total = vSize + xySize + kBlock;
    /* One allocation holds V, the mixing scratch and the block, in that order, so a single Wipe
       and VirtualFree cover them all. */
    unsigned char* memory = VirtualAlloc(NULL, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!memory) return -(int32_t)ERROR_NOT_ENOUGH_MEMORY;
    unsigned char* block = memory + vSize + xySize;
    BCRYPT_ALG_HANDLE hmac = NULL;
    NTSTATUS status = CNG(kOpen, OpenFn)(&hmac, BCRYPT_SHA256_ALGORITHM, NULL, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    PUCHAR secret = (PUCHAR)password;
    if (BCRYPT_SUCCESS(status)) status = CNG(kPbkdf2, Pbkdf2Fn)(hmac, secret, n, (PUCHAR)salt, 16, 1, block, kBlock, 0);
    if (BCRYPT_SUCCESS(status)) {
        kr_scrypt_romix(block, r, 1ul << logN, memory, memory + vSize);
        status = CNG(kPbkdf2, Pbkdf2Fn)(hmac, secret, n, block, kBlock, 1, key, KR2_DERIVED_SIZE, 0);
    }
    /* The HMAC provider is closed however far the derivation got; status holds the step that
       failed, if any. */
    if (hmac) CNG(kClose, CloseFn)(hmac, 0);
    /* What the password was mixed through goes before the memory does. */
    Wipe(memory, (uint32_t)total);
    VirtualFree(memory, 0, MEM_RELEASE);
    return BCRYPT_SUCCESS(status) ? 0 : Failed(status);
}

/* Opened by PlatformAeadBegin and used by every PlatformAeadOpen until PlatformAeadEnd destroys
   them. */
static BCRYPT_ALG_HANDLE aes;
static BCRYPT_KEY_HANDLE aesKey;
/* The key schedule lives here, so that it is wiped with the rest. */
static UCHAR keyObject[2048];
/* The key object size CNG reports for AES; Begin refuses anything larger than keyObject. */
static ULONG keyObjectSize;

int32_t PlatformAeadBegin(const unsigned char* key) {
    static const WCHAR kGcm[] = BCRYPT_CHAIN_MODE_GCM;
    int32_t result = LoadCng();
    if (result < 0) return result;
    ULONG got = 0;
    NTSTATUS status = CNG(kOpen, OpenFn)(&aes, BCRYPT_AES_ALGORITHM, NULL, 0);
    if (BCRYPT_SUCCESS(status))
        status = CNG(kSetProperty, SetPropertyFn)(aes, BCRYPT_CHAINING_MODE, (PUCHAR)kGcm, sizeof kGcm, 0);
    if (BCRYPT_SUCCESS(status))
        status = CNG(kGetProperty, GetPropertyFn)(aes, BCRYPT_OBJECT_LENGTH, (PUCHAR)&keyObjectSize,
                                                  sizeof keyObjectSize, &got, 0);
    /* After this refusal, as after a later failure, aes stays open until PlatformAeadEnd closes
       it. */
    if (BCRYPT_SUCCESS(status) && keyObjectSize > sizeof keyObject) return -ERROR_NOT_ENOUGH_MEMORY;
    if (BCRYPT_SUCCESS(status))
        status = CNG(kGenerateKey, GenerateKeyFn)(aes, &aesKey, keyObject, keyObjectSize, (PUCHAR)key, 32, 0);
    return BCRYPT_SUCCESS(status) ? 0 : Failed(status);
}

/* Deciphers in place. The result is 1 when the tag matches and all size bytes came out, 0 on a tag
   mismatch, and a negative code for any other failure. Empty data or an empty AAD is passed as
   NULL with size 0. */
int32_t PlatformAeadOpen(const unsigned char* nonce, const unsigned char* aad, uint32_t aadSize, unsigned char* data,
                         uint32_t size, const unsigned char* tag) {
    /* BCRYPT_INIT_AUTH_MODE_INFO by hand: it would call memset. */
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    /* Zeroes every byte, padding included, so members not set below are empty. */
    unsigned char* raw = (unsigned char*)&info;
    for (uint32_t i = 0; i < sizeof info; ++i)
        raw[i] = 0;
    info.cbSize = sizeof info;
    info.dwInfoVersion = BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO_VERSION;
    info.pbNonce = (PUCHAR)nonce;
    info.cbNonce = 12;
    info.pbAuthData = aadSize ? (PUCHAR)aad : NULL;
    info.cbAuthData = aadSize;
    info.pbTag = (PUCHAR)tag;
    info.cbTag = 16;
    ULONG done = 0;
    NTSTATUS status =
        CNG(kDecrypt, DecryptFn)(aesKey, size ? data : NULL, size, &info, NULL, 0, size ? data : NULL, size, &done, 0);
    if (status == STATUS_AUTH_TAG_MISMATCH) return 0;
    if (!BCRYPT_SUCCESS(status)) return Failed(status);
    /* done is the count written. Any count other than size is treated as invalid data. */
    return done == size ? 1 : -ERROR_INVALID_DATA;
}

/* The key is destroyed before its provider is closed. Both handles are cleared, so a second call,
   or a call after a failed Begin, touches only what is open. The whole key buffer is wiped,
   whatever keyObjectSize was. */
void PlatformAeadEnd(void) {
    if (aesKey) CNG(kDestroyKey, DestroyKeyFn)(aesKey);
    if (aes) CNG(kClose, CloseFn)(aes, 0);
    aesKey = NULL;
    aes = NULL;
    Wipe(keyObject, sizeof keyObject);
}
