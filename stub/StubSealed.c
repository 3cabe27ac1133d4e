/* Format 2 in the stub: the sealed container behind the image. scrypt turns
   the password into a key, AES-256-GCM opens the name block and every chunk,
   and the restored file takes its name only after the last chunk opened.
   The layout and the reader's checks are those of docs/FORMAT.md. */
#include "engine/format/ContainerLayout.h"
#include "engine/format/Crc32.h"
#include "engine/format/StoredName.h"
#include "stub/Stub.h"

static unsigned char header[KR2_CLEAR_HEADER_SIZE];
static unsigned char nameBlock[KR2_MAX_NAME_PLAIN + KR2_TAG_SIZE];
static unsigned char chunk[KR2_SEALED_CHUNK_SIZE] __attribute__((aligned(8)));
static unsigned char sealKey[KR2_DERIVED_SIZE];
static int keyInUse;

static uint32_t Le16(const unsigned char* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8); }

/* NoncePrefix || counter (big-endian) || kind. */
static void MakeNonce(unsigned char* nonce, uint32_t counter, unsigned char kind) {
    for (uint32_t i = 0; i < KR2_NONCE_PREFIX_SIZE; ++i)
        nonce[i] = header[KR2_NONCE_PREFIX_OFFSET + i];
    nonce[7] = (unsigned char)(counter >> 24);
    nonce[8] = (unsigned char)(counter >> 16);
    nonce[9] = (unsigned char)(counter >> 8);
    nonce[10] = (unsigned char)counter;
    nonce[11] = kind;
}

void ForgetSealedKey(void) {
    Wipe(sealKey, sizeof sealKey);
    Wipe(nameBlock, sizeof nameBlock);
    Wipe(chunk, sizeof chunk);
    if (keyInUse) PlatformAeadEnd();
    keyInUse = 0;
}

/* A chunk that does not open at offset, or a payload that ends there. */
static void Damaged(int64_t offset) {
    SayText(StubText(TEXT_DAMAGED_AT), (uint64_t)offset, 0);
    SayLine("");
    StubExit(STUB_EXIT_DAMAGED);
}

/* The clear header or the name block (under the right key) is damaged. */
static void HeaderDamaged(void) { StubFail(StubText(TEXT_HEADER_ERROR), STUB_EXIT_DAMAGED); }

/* Reads the clear header at start and makes every check that needs no key,
   in the order of docs/FORMAT.md; the name block's sealed size. Ends the run
   on a refusal. */
static uint32_t ReadSealedHeader(StubFile own, int64_t start, int64_t payloadEnd) {
    /* The stub found "KAGIROKU" and the version byte before it came here. */
    int64_t have = payloadEnd - start;
    Checked(PlatformSeek64(own, start));
    ReadExactly(own, header, have < KR2_CLEAR_HEADER_SIZE ? KR2_VERSION_OFFSET + 1 : KR2_CLEAR_HEADER_SIZE);
    uint32_t version = header[KR2_VERSION_OFFSET];
    if (version > KR2_VERSION) StubFail(StubText(TEXT_VERSION_ERROR), STUB_EXIT_NEWER);
    if (version < KR2_VERSION || have < KR2_CLEAR_HEADER_SIZE) HeaderDamaged();
    const unsigned char* c = header + KR2_HEADER_CHECK_OFFSET;
    unsigned long check = c[0] | ((unsigned long)c[1] << 8) | ((unsigned long)c[2] << 16) | ((unsigned long)c[3] << 24);
    if (check != kr_crc32(header, KR2_HEADER_CHECK_OFFSET)) HeaderDamaged();
    if (header[KR2_FLAGS_OFFSET] != 0) StubFail(StubText(TEXT_VERSION_ERROR), STUB_EXIT_NEWER);
    uint32_t logN = header[KR2_LOGN_OFFSET];
    /* Checked before any memory is taken for scrypt. */
    if (logN < KR2_LOGN_MIN || logN > KR2_LOGN_MAX || header[KR2_R_OFFSET] != KR2_SCRYPT_R ||
        header[KR2_P_OFFSET] != KR2_SCRYPT_P)
        HeaderDamaged();
    uint32_t sealedName = Le16(header + KR2_NAME_BLOCK_SIZE_OFFSET);
    uint32_t plain = sealedName - KR2_TAG_SIZE;
    if (sealedName < KR2_TAG_SIZE + KR2_MIN_NAME_PLAIN || plain > KR2_MAX_NAME_PLAIN || plain % KR2_NAME_PAD != 0)
        HeaderDamaged();
    /* The name block and one tag's worth of chunk data, before any key. */
    int64_t firstChunk = start + KR2_CLEAR_HEADER_SIZE + sealedName;
    if (firstChunk + KR2_TAG_SIZE > payloadEnd) Damaged(firstChunk);
    return sealedName;
}

/* Opens the name block; the name's length, 0 after the wrong-password line. */
static uint32_t OpenName(StubFile own, uint32_t sealedName, const StubPassword* password) {
    uint32_t plain = sealedName - KR2_TAG_SIZE;
    unsigned char nonce[KR2_NONCE_SIZE];
    ReadExactly(own, nameBlock, sealedName);
    int32_t derived =
        PlatformScrypt(password->bytes, password->length, header + KR2_SALT_OFFSET, header[KR2_LOGN_OFFSET], sealKey);
    if (derived < 0) IoFailure(-derived);
    /* A wrong password is found by the commitment, before any tag. */
    uint32_t differ = 0;
    for (uint32_t i = 0; i < KR2_COMMITMENT_SIZE; ++i)
        differ |= sealKey[KR2_KEY_SIZE + i] ^ header[KR2_COMMITMENT_OFFSET + i];
    if (differ) {
        Wipe(sealKey, sizeof sealKey);
        SayLine(StubText(TEXT_WRONG_PASSWORD));
        return 0;
    }
    Checked(PlatformAeadBegin(sealKey));
    keyInUse = 1;
    Wipe(sealKey, sizeof sealKey);
    MakeNonce(nonce, 0, KR2_NONCE_NAME_BLOCK);
    if (!Checked(PlatformAeadOpen(nonce, header, KR2_CLEAR_HEADER_SIZE, nameBlock, plain, nameBlock + plain)))
        HeaderDamaged();
    uint32_t length = Le16(nameBlock);
    if (length < 1 || length > plain - 2) HeaderDamaged();
    for (uint32_t i = 2 + length; i < plain; ++i)
        if (nameBlock[i]) HeaderDamaged();
    return length;
}

/* Opens the chunks from at to payloadEnd into the output; the bytes restored.
   Each chunk's place decides whether it must be the last, so a cut or a
   longer payload fails to open. */
static uint64_t OpenChunks(StubFile own, int64_t at, int64_t payloadEnd) {
    unsigned char nonce[KR2_NONCE_SIZE];
    uint64_t restored = 0;
    for (uint32_t index = 0;; ++index) {
        int64_t left = payloadEnd - at;
        /* Only chunk 0 may be empty (the tag alone). */
        if (left < KR2_TAG_SIZE || (index > 0 && left == KR2_TAG_SIZE)) Damaged(at);
        int last = left <= KR2_SEALED_CHUNK_SIZE;
        uint32_t sealed = last ? (uint32_t)left : KR2_SEALED_CHUNK_SIZE;
        uint32_t size = sealed - KR2_TAG_SIZE;
        ReadExactly(own, chunk, sealed);
        MakeNonce(nonce, index, last ? KR2_NONCE_LAST_CHUNK : KR2_NONCE_CHUNK);
        if (!Checked(PlatformAeadOpen(nonce, 0, 0, chunk, size, chunk + size))) Damaged(at);
        WriteOutput(chunk, size);
        restored += size;
        at += sealed;
        if (last) return restored;
        if (index == 0xFFFFFFFFu) Damaged(at);
    }
}

int RestoreSealed(const char* ownPath, const StubPassword* password, int replaceAgreed) {
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0) IoFailure(-own);
    int64_t size = PlatformSize64(own);
    if (size < 0) IoFailure((int32_t)-size);
    unsigned char trailer[KR2_STUB_SIZE_SIZE];
    Checked(PlatformSeek64(own, size - KR2_STUB_SIZE_SIZE));
    ReadExactly(own, trailer, KR2_STUB_SIZE_SIZE);
    int64_t start = Le16(trailer), payloadEnd = size - KR2_STUB_SIZE_SIZE;
    uint32_t sealedName = ReadSealedHeader(own, start, payloadEnd);
    uint32_t nameLength = OpenName(own, sealedName, password);
    int status = nameLength ? STUB_EXIT_OK : STUB_EXIT_WRONG_PASSWORD;
    if (nameLength) {
        if (kr_restorable_name_status(nameBlock + 2, nameLength, KR2_MAX_NAME) != KR_NAME_OK) {
            SayLine(StubText(TEXT_NAME_ERROR));
            status = STUB_EXIT_DAMAGED;
        } else {
            int replace;
            const char* path = ChooseOutput(ownPath, (const char*)nameBlock + 2, nameLength, replaceAgreed, &replace);
            BeginOutput(path);
            uint64_t restored = OpenChunks(own, start + KR2_CLEAR_HEADER_SIZE + sealedName, payloadEnd);
            FinishOutput(path, replace);
            SayCreated(path, restored);
        }
    }
    ForgetSealedKey();
    Checked(PlatformClose(own));
    return status;
}
