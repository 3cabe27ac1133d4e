/* Format 2 in the stub: the sealed container behind the image. scrypt turns
   the password into a key, AES-256-GCM opens the name block and every chunk,
   and the restored file takes its name only after the last chunk opened.
   The layout and the reader's checks are those of docs/FORMAT.md. */
#include "engine/ContainerLayout.h"
#include "stub/Stub.h"

static unsigned char header[KR2_CLEAR_HEADER_SIZE];
static unsigned char nameBlock[KR2_MAX_NAME_PLAIN + KR2_TAG_SIZE];
static unsigned char chunk[KR2_SEALED_CHUNK_SIZE] __attribute__((aligned(8)));
static unsigned char sealKey[KR2_KEY_SIZE];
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

/* A damaged header, or a chunk that does not open at offset (-1: the header). */
static void Damaged(int64_t offset) {
    Say("Data Error!");
    if (offset >= 0) {
        Say(" (offset ");
        SayNumber((uint64_t)offset);
        Say(")");
    }
    SayLine("");
    StubExit(STUB_EXIT_SHORT_DATA);
}

/* Valid UTF-8 in its shortest form, without "/", "\", ":" or control
   characters, and neither "." nor "..". */
static int SealedNameIsSafe(const unsigned char* name, uint32_t n) {
    if (n == 0 || (name[0] == '.' && (n == 1 || (n == 2 && name[1] == '.')))) return 0;
    for (uint32_t i = 0; i < n;) {
        uint32_t b = name[i], extra, code, least;
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F || b == '/' || b == '\\' || b == ':') return 0;
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1, code = b & 0x1F, least = 0x80;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2, code = b & 0x0F, least = 0x800;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3, code = b & 0x07, least = 0x10000;
        else
            return 0;
        if (n - i <= extra) return 0;
        for (uint32_t k = 1; k <= extra; ++k) {
            if ((name[i + k] & 0xC0) != 0x80) return 0;
            code = (code << 6) | (name[i + k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        i += extra + 1;
    }
    return 1;
}

/* Reads the clear header at start and makes its checks; the name block's
   sealed size. Ends the run on a refusal. */
static uint32_t ReadSealedHeader(StubFile own, int64_t start, int64_t payloadEnd) {
    Checked(PlatformSeek64(own, start));
    ReadExactly(own, header, KR2_CLEAR_HEADER_SIZE);
    uint32_t version = header[KR2_VERSION_OFFSET];
    if (version > KR2_VERSION || header[KR2_FLAGS_OFFSET] != 0) StubFail("Version Error!", STUB_EXIT_NEWER);
    uint32_t logN = header[KR2_LOGN_OFFSET];
    /* Checked before any memory is taken for scrypt. */
    if (version < KR2_VERSION || logN < KR2_LOGN_MIN || logN > KR2_LOGN_MAX || header[KR2_R_OFFSET] != KR2_SCRYPT_R ||
        header[KR2_P_OFFSET] != KR2_SCRYPT_P)
        Damaged(-1);
    uint32_t sealedName = Le16(header + KR2_NAME_BLOCK_SIZE_OFFSET);
    uint32_t plain = sealedName - KR2_TAG_SIZE;
    if (sealedName < KR2_TAG_SIZE + KR2_MIN_NAME_PLAIN || plain > KR2_MAX_NAME_PLAIN || plain % KR2_NAME_PAD != 0 ||
        start + KR2_CLEAR_HEADER_SIZE + sealedName + KR2_TAG_SIZE > payloadEnd)
        Damaged(-1);
    return sealedName;
}

/* Opens the name block; the name's length, 0 after "PassWord Error!". */
static uint32_t OpenName(StubFile own, uint32_t sealedName, const StubPassword* password) {
    uint32_t plain = sealedName - KR2_TAG_SIZE;
    unsigned char nonce[KR2_NONCE_SIZE];
    ReadExactly(own, nameBlock, sealedName);
    int32_t derived =
        PlatformScrypt(password->bytes, password->length, header + KR2_SALT_OFFSET, header[KR2_LOGN_OFFSET], sealKey);
    if (derived < 0) IoFailure(-derived);
    Checked(PlatformAeadBegin(sealKey));
    keyInUse = 1;
    Wipe(sealKey, sizeof sealKey);
    MakeNonce(nonce, 0, KR2_NONCE_NAME_BLOCK);
    if (!Checked(PlatformAeadOpen(nonce, header, KR2_CLEAR_HEADER_SIZE, nameBlock, plain, nameBlock + plain))) {
        SayLine("PassWord Error!");
        return 0;
    }
    uint32_t length = Le16(nameBlock);
    if (length < 1 || length > plain - 2) Damaged(-1);
    for (uint32_t i = 2 + length; i < plain; ++i)
        if (nameBlock[i]) Damaged(-1);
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
        if (!SealedNameIsSafe(nameBlock + 2, nameLength)) {
            SayLine("FileName Error!");
            status = STUB_EXIT_SHORT_DATA;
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
