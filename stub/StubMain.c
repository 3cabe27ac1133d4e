/* One run of the stub: banner, password, and the restore of the stored file
   into the folder that holds the stub's own file. */
#include "stub/Stub.h"

static const char kBanner[] = "<<< KagiRoku: 復号化 v1.15 (c) KagiRoku project >>>";

/* Blocks read and written at once: one on MS-DOS, whose program has a single
   64 KiB segment, more where memory is plenty, for fewer system calls. */
#ifndef STUB_IO_BLOCKS
#define STUB_IO_BLOCKS 12
#endif
static unsigned char block[STUB_IO_BLOCKS * KR1_BLOCK_SIZE] __attribute__((aligned(8)));
static StubPassword runPassword;
static StubKey key;

static uint32_t TextLength(const char* text) {
    uint32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

static int SameBytes(const unsigned char* a, const unsigned char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

void SayBytes(const char* bytes, uint32_t n) { PlatformWrite(bytes, n); }

void Say(const char* text) { PlatformWrite(text, TextLength(text)); }

void SayLine(const char* text) {
    Say(text);
    Say("\r\n");
}

void SayPath(const char* path) {
    static const char kHex[] = "0123456789abcdef";
    const unsigned char* p = (const unsigned char*)path;
    uint32_t i = 0, start = 0;
    while (p[i]) {
        unsigned char b = p[i];
        uint32_t step = 1, escaped = b < 0x20 || b == 0x7F;
        if (PlatformShiftJisPaths && IsLeadByte(b)) {
            if (IsTrailByte(p[i + 1]))
                step = 2;
            else
                escaped = 1;
        } else if (!PlatformShiftJisPaths && b == 0xC2 && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F) {
            escaped = step = 2; /* a C1 control (U+0080 to U+009F) in UTF-8 */
        }
        if (escaped) {
            PlatformWritePath(path + start, i - start);
            for (uint32_t k = 0; k < escaped; ++k) {
                char text[4] = {'\\', 'x', kHex[p[i + k] >> 4], kHex[p[i + k] & 15]};
                SayBytes(text, 4);
            }
            start = i + escaped;
        }
        i += step;
    }
    PlatformWritePath(path + start, i - start);
}

void SayNumber(uint64_t value) {
    /* Divided by 10 in 16-bit pieces: a 32-bit system has no 64-bit divide
       without the compiler's run-time library. */
    char digits[20];
    uint32_t at = sizeof digits;
    do {
        uint32_t high = (uint32_t)(value >> 32), low = (uint32_t)value;
        uint32_t rest = high % 10, upper = ((rest << 16) | (low >> 16));
        uint32_t lower = ((upper % 10) << 16) | (low & 0xFFFF);
        value = ((uint64_t)(high / 10) << 32) | ((upper / 10) << 16) | (lower / 10);
        digits[--at] = (char)('0' + lower % 10);
    } while (value);
    SayBytes(digits + at, sizeof digits - at);
}

void Wipe(void* secret, uint32_t n) {
    /* A word at a time where it can: scrypt's memory is a gigabyte at most. */
    volatile unsigned char* at = secret;
    for (; n && ((uintptr_t)at & 3); --n)
        *at++ = 0;
    volatile uint32_t* word = (volatile uint32_t*)at;
    for (; n >= 4; n -= 4)
        *word++ = 0;
    for (at = (volatile unsigned char*)word; n; --n)
        *at++ = 0;
}

void StubExit(int status) {
    DropPending();
#ifndef STUB_NO_FORMAT2
    ForgetSealedKey();
#endif
    Wipe(&key, sizeof key);
    Wipe(&runPassword, sizeof runPassword);
    PlatformExit(status);
}

void StubFail(const char* text, int status) {
    SayLine(text);
    StubExit(status);
}

void IoFailure(int32_t code) {
    Say("I/O Error! (");
    SayNumber((uint32_t)code);
    SayLine(")");
    StubExit(STUB_EXIT_IO_FAILURE);
}

int32_t Checked(int32_t result) {
    if (result < 0) IoFailure(-result);
    return result;
}

void ReadExactly(StubFile file, unsigned char* buffer, uint32_t n) {
    if ((uint32_t)Checked(PlatformRead(file, buffer, n)) != n) IoFailure(STUB_READ_BEYOND_END);
}

int ReplaceAgreed(const char* tail) {
    const unsigned char* at = (const unsigned char*)tail;
    for (int word = 0;; ++word) {
        while (*at && *at <= 0x20)
            ++at;
        if (!*at) return 0;
        const unsigned char* start = at;
        while (*at > 0x20)
            ++at;
        if (word > 0 && at - start == 2 && start[0] == '/' && (start[1] | 0x20) == 'y') return 1;
    }
}

int PasswordFromTail(const char* tail, StubPassword* password) {
    const unsigned char* at = (const unsigned char*)tail;
    while (*at && *at <= 0x20)
        ++at;
    password->length = 0;
    if (!*at) return 0;
    while (*at > 0x20 && password->length < STUB_TEXT_MAX)
        password->bytes[password->length++] = *at++;
    return 1;
}

void PasswordFromPrompt(StubPassword* password, int utf8) {
    /* Echo goes off before the prompt shows, so keys typed ahead stay hidden. */
    int console = PlatformBeginKeys();
    Say("PassWord = ");
    password->length = 0;
    for (;;) {
        int c = PlatformReadKey();
        if (c < 0 || c == '\r' || c == '\n' || c == 0x1A) break;
        if (console && c == 0x03) {
            PlatformEndKeys();
            StubExit(STUB_EXIT_BREAK);
        }
        /* One star per byte; in UTF-8 one per character, and a backspace
           takes the whole character back. */
        int follower = utf8 && (c & 0xC0) == 0x80;
        if (console && (c == 0x08 || c == 0x7F)) {
            while (utf8 && password->length && (password->bytes[password->length - 1] & 0xC0) == 0x80)
                --password->length;
            if (password->length) {
                --password->length;
                Say("\b \b");
            }
        } else if (password->length < STUB_TEXT_MAX) {
            password->bytes[password->length++] = (unsigned char)c;
            if (console && !follower) Say("*");
        }
    }
    PlatformEndKeys();
    Say("\r\n");
}

/* Deciphers bodySize bytes block by block from own into the output. */
static void RestoreBody(StubFile own, int32_t bodySize) {
    for (int32_t left = bodySize; left > 0;) {
        uint32_t n = (uint32_t)left > sizeof block ? sizeof block : (uint32_t)left;
        if ((uint32_t)Checked(PlatformRead(own, block, n)) != n) StubFail("Data Error!", STUB_EXIT_SHORT_DATA);
        for (uint32_t at = 0; at < n; at += KR1_BLOCK_SIZE)
            DecipherBlock(&key, block + at, n - at > KR1_BLOCK_SIZE ? KR1_BLOCK_SIZE : n - at);
        WriteOutput(block, n);
        left -= (int32_t)n;
    }
}

/* Reads the header at stubSize and checks it against the password; returns
   the name length, or 0 after "PassWord Error!". */
static uint32_t ReadHeader(StubFile own, int32_t stubSize, const StubPassword* password, uint32_t passwordLength) {
    unsigned char magic[KR1_MAGIC_SIZE], format, keyCheck[KR1_KEYCHECK_SIZE], nameLength;
    Checked(PlatformSeek(own, stubSize));
    int32_t magicLength = Checked(PlatformRead(own, magic, KR1_MAGIC_SIZE));
    ReadExactly(own, &format, 1);
    uint32_t keyLength = ReadDecipheredString(own, &key, keyCheck, KR1_KEYCHECK_SIZE);
    ReadExactly(own, &nameLength, 1);
    if (password->length != passwordLength || magicLength != KR1_MAGIC_SIZE ||
        !SameBytes(magic, (const unsigned char*)KR1_MAGIC, KR1_MAGIC_SIZE) || keyLength != KR1_KEYCHECK_SIZE ||
        !SameBytes(keyCheck, magic, KR1_KEYCHECK_SIZE) || nameLength == 0 || nameLength == 255) {
        SayLine("PassWord Error!");
        return 0;
    }
    return nameLength;
}

/* Writes the stored name's file beside the stub and reports it. */
static void RestoreFile(StubFile own, const char* ownPath, int replaceAgreed, const char* name, uint32_t nameLength,
                        int32_t bodySize) {
    int replace;
    const char* path = ChooseOutput(ownPath, name, nameLength, replaceAgreed, &replace);
    BeginOutput(path);
    RestoreBody(own, bodySize);
    FinishOutput(path, replace);
    SayCreated(path, (uint32_t)bodySize);
}

int SealedVersion(const char* ownPath) {
    /* "KAGIROKU", the version, and StubSize; the sealed reader checks the rest. */
    enum { kUpToVersion = KR2_VERSION_OFFSET + 1, kMinimum = kUpToVersion + KR2_STUB_SIZE_SIZE };
    unsigned char bytes[kUpToVersion];
    int version = -1;
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0) return -1;
    int64_t size = PlatformSize64(own);
    if (size >= kMinimum && PlatformSeek64(own, size - KR2_STUB_SIZE_SIZE) == 0 &&
        PlatformRead(own, bytes, KR2_STUB_SIZE_SIZE) == KR2_STUB_SIZE_SIZE) {
        int32_t stubSize = bytes[0] | (bytes[1] << 8);
        if (stubSize > 0 && stubSize <= size - kMinimum && PlatformSeek64(own, stubSize) == 0 &&
            PlatformRead(own, bytes, kUpToVersion) == kUpToVersion &&
            SameBytes(bytes, (const unsigned char*)KR2_MAGIC, KR2_MAGIC_SIZE))
            version = bytes[KR2_VERSION_OFFSET];
    }
    PlatformClose(own);
    return version;
}

void DecryptSelf(const char* ownPath, const StubPassword* password, int replaceAgreed) {
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0) return;
    PrepareKey(password, &key);
    int32_t size = Checked(PlatformSize(own));
    unsigned char trailer[KR1_EXE_TRAILER_SIZE];
    if (size < KR1_EXE_TRAILER_SIZE) IoFailure(STUB_READ_BEYOND_END);
    Checked(PlatformSeek(own, size - KR1_EXE_TRAILER_SIZE));
    ReadExactly(own, trailer, KR1_EXE_TRAILER_SIZE);
    int32_t stubSize = trailer[1] | (trailer[2] << 8);
    uint32_t nameLength = 0;
    if (stubSize == 0 || stubSize >= size)
        SayLine("Size Error!");
    else
        nameLength = ReadHeader(own, stubSize, password, trailer[0]);
    if (nameLength) {
        unsigned char name[STUB_TEXT_MAX];
        char platformName[3 * STUB_TEXT_MAX];
        uint32_t nameRead = ReadDecipheredString(own, &key, name, nameLength), platformLength = 0;
        int32_t bodySize = size - stubSize - KR1_EXE_FIXED_SIZE - (int32_t)nameLength;
        if (nameRead && bodySize < 0) StubFail("Data Error!", STUB_EXIT_SHORT_DATA);
        if (nameRead && StoredNameIsSafe(name, nameRead))
            platformLength = PlatformNameFromStored(name, nameRead, platformName);
        if (platformLength == 0)
            SayLine("FileName Error!");
        else
            RestoreFile(own, ownPath, replaceAgreed, platformName, platformLength, bodySize);
    }
    Checked(PlatformClose(own));
    Wipe(&key, sizeof key);
}

int StubMain(void) {
    SayLine(kBanner);
    const char* ownPath = PlatformOwnPath();
    if (!ownPath) StubFail("Own Path Too Long!", STUB_EXIT_IO_FAILURE);
    const char* tail = PlatformCommandTail();
    int version = SealedVersion(ownPath), sealed = version >= 0;
#ifdef STUB_NO_FORMAT2
    /* Before the password is asked for: it would be no use here. */
    if (version == 2) StubFail("Format 2 Error! Windows で実行してください。", STUB_EXIT_NEEDS_WINDOWS);
    sealed = 0;
#else
    if (sealed) {
        PlatformUtf8Passwords();
        tail = PlatformCommandTail();
    }
#endif
    if (!PasswordFromTail(tail, &runPassword)) PasswordFromPrompt(&runPassword, sealed);
#ifndef STUB_NO_FORMAT2
    if (sealed)
        RestoreSealed(ownPath, &runPassword, ReplaceAgreed(tail));
    else
#endif
        DecryptSelf(ownPath, &runPassword, ReplaceAgreed(tail));
    /* The password leaves no copy behind in memory. */
    Wipe(&runPassword, sizeof runPassword);
    return STUB_EXIT_OK;
}
