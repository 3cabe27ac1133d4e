/* One run of the stub: banner, password, and the restore of the stored file
   into the folder that holds the stub's own file. */
#include "engine/format/ImageBounds.h"
#include "stub/Stub.h"

/* Blocks read and written at once: one on MS-DOS, whose program has a single
   64 KiB segment, more where memory is plenty, for fewer system calls. */
#ifndef STUB_IO_BLOCKS
#define STUB_IO_BLOCKS 12
#endif
static unsigned char block[STUB_IO_BLOCKS * KR1_BLOCK_SIZE] __attribute__((aligned(8)));
static StubPassword runPassword;
static StubKey key;

static int SameBytes(const unsigned char* a, const unsigned char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

int NextArgument(const char** tail, unsigned char* word, uint32_t* length, int shiftJis) {
    const unsigned char* at = (const unsigned char*)*tail;
    while (*at && *at <= 0x20)
        ++at;
    *length = 0;
    if (!*at) {
        *tail = (const char*)at;
        return 0;
    }
    int quoted = 0;
    while (*at && (quoted || *at > 0x20)) {
        uint32_t backslashes = 0, n = 0;
        unsigned char bytes[2];
        while (at[backslashes] == '\\')
            ++backslashes;
        if (backslashes && at[backslashes] != '"') {
            /* Backslashes before anything but a quote stand for themselves. */
            bytes[n++] = *at++;
        } else if (backslashes) {
            /* Before a quote each pair gives one; an odd one makes it plain. */
            for (uint32_t k = 0; k < backslashes / 2 && *length < STUB_TEXT_MAX; ++k)
                word[(*length)++] = '\\';
            at += backslashes;
            if (backslashes & 1) {
                bytes[n++] = *at++;
            }
        } else if (*at == '"') {
            if (quoted && at[1] == '"') {
                bytes[n++] = '"';
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
        } else {
            /* A Shift-JIS character is one: its second byte may be 0x5C. */
            bytes[n++] = *at++;
            if (shiftJis && IsLeadByte(bytes[0]) && *at) bytes[n++] = *at++;
        }
        for (uint32_t k = 0; k < n && *length < STUB_TEXT_MAX; ++k)
            word[(*length)++] = bytes[k];
    }
    *tail = (const char*)at;
    return 1;
}

int ReplaceAgreed(const char* tail, int shiftJis) {
    unsigned char word[STUB_TEXT_MAX];
    uint32_t length;
    for (int first = 1; NextArgument(&tail, word, &length, shiftJis); first = 0)
        if (!first && length == 2 && word[0] == '/' && (word[1] | 0x20) == 'y') return 1;
    return 0;
}

int PasswordFromTail(const char* tail, StubPassword* password, int shiftJis) {
    return NextArgument(&tail, password->bytes, &password->length, shiftJis);
}

int UsageAsked(const char* tail) {
    static const char* const kWords[] = {"/?", "-h", "--help"};
    unsigned char word[STUB_TEXT_MAX];
    uint32_t length;
    if (!NextArgument(&tail, word, &length, 0)) return 0;
    for (uint32_t w = 0; w < sizeof kWords / sizeof kWords[0]; ++w) {
        uint32_t n = 0;
        while (kWords[w][n] && n < length && word[n] == (unsigned char)kWords[w][n])
            ++n;
        if (!kWords[w][n] && n == length) return 1;
    }
    return 0;
}

int PasswordFromPrompt(StubPassword* password, int utf8) {
    /* A line that ended at CR may have its LF still to come. */
    static int afterCr;
    /* Echo goes off before the prompt shows, so keys typed ahead stay hidden. */
    int console = PlatformBeginKeys();
    Say(StubText(TEXT_PROMPT));
    password->length = 0;
    int ended;
    for (int first = 1;; first = 0) {
        int c = PlatformReadKey();
        if (first && afterCr && c == '\n') c = PlatformReadKey();
        afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            ended = 1;
            break;
        }
        if (c < 0 || c == 0x1A) {
            ended = first ? -1 : 0;
            break;
        }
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
    return ended;
}

/* Deciphers bodySize bytes block by block from own into the output. */
static void RestoreBody(StubFile own, int32_t bodySize) {
    for (int32_t left = bodySize; left > 0;) {
        uint32_t n = (uint32_t)left > sizeof block ? sizeof block : (uint32_t)left;
        if ((uint32_t)Checked(PlatformRead(own, block, n)) != n) StubFail(StubText(TEXT_DATA_ERROR), STUB_EXIT_DAMAGED);
        for (uint32_t at = 0; at < n; at += KR1_BLOCK_SIZE)
            DecipherBlock(&key, block + at, n - at > KR1_BLOCK_SIZE ? KR1_BLOCK_SIZE : n - at);
        WriteOutput(block, n);
        left -= (int32_t)n;
    }
}

/* Reads the header at stubSize and checks it against the password; returns
   the name length, or 0 after the wrong-password line. */
static uint32_t ReadHeader(StubFile own, int32_t stubSize, const StubPassword* password, uint32_t passwordLength) {
    unsigned char magic[KR1_MAGIC_SIZE], format, keyCheck[KR1_KEYCHECK_SIZE], nameLength;
    Checked(PlatformSeek(own, stubSize));
    int32_t magicLength = Checked(PlatformRead(own, magic, KR1_MAGIC_SIZE));
    ReadExactly(own, &format, 1);
    uint32_t keyLength = ReadDecipheredString(own, &key, keyCheck, KR1_KEYCHECK_SIZE);
    ReadExactly(own, &nameLength, 1);
    int keyHolds = magicLength == KR1_MAGIC_SIZE && SameBytes(magic, (const unsigned char*)KR1_MAGIC, KR1_MAGIC_SIZE) &&
                   keyLength == KR1_KEYCHECK_SIZE && SameBytes(keyCheck, magic, KR1_KEYCHECK_SIZE);
    /* The password opens KeyCheck, yet the length byte says otherwise: it
       moved, as the container's end was cut or grew. */
    if (keyHolds && password->length != passwordLength && nameLength != 0 && nameLength != 255)
        StubFail(StubText(TEXT_END_DAMAGED), STUB_EXIT_DAMAGED);
    if (!keyHolds || password->length != passwordLength || nameLength == 0 || nameLength == 255) {
        SayLine(StubText(TEXT_WRONG_PASSWORD));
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

/* Reads the own file for the walk of the image's headers. */
static int ReadOwn(void* context, uint64_t offset, unsigned char* bytes, uint32_t n) {
    StubFile own = *(StubFile*)context;
    return PlatformSeek64(own, (int64_t)offset) == 0 && PlatformRead(own, bytes, n) == (int32_t)n;
}

void CheckBounds(const char* ownPath) {
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0) return; /* the restore reports it */
    int64_t size = PlatformSize64(own);
    uint32_t image;
    uint64_t at, count;
    int kind = size < 0 ? KR_END_UNKNOWN : kr_executable_end(ReadOwn, &own, (uint64_t)size, &image, &at, &count);
    PlatformClose(own);
    /* A stub of another make goes by its trailer. */
    if (kind == KR_END_UNKNOWN || kind == KR_END_IN_PLACE) return;
    if (kind == KR_END_CUT)
        SayText(StubText(TEXT_CUT_SHORT), at, 0);
    else if (kind == KR_END_APPENDED && count == 1)
        SayText(StubText(TEXT_APPENDED_ONE), at, 0);
    else if (kind == KR_END_APPENDED)
        SayText(StubText(TEXT_APPENDED), count, at);
    else
        SayText(StubText(TEXT_CHANGED), at, 0);
    SayLine("");
    StubExit(STUB_EXIT_DAMAGED);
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

int DecryptSelf(const char* ownPath, const StubPassword* password, int replaceAgreed) {
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0) IoFailure(-own);
    PrepareKey(password, &key);
    int32_t size = Checked(PlatformSize(own));
    unsigned char trailer[KR1_EXE_TRAILER_SIZE];
    if (size < KR1_EXE_TRAILER_SIZE) IoFailure(STUB_READ_BEYOND_END);
    Checked(PlatformSeek(own, size - KR1_EXE_TRAILER_SIZE));
    ReadExactly(own, trailer, KR1_EXE_TRAILER_SIZE);
    int32_t stubSize = trailer[1] | (trailer[2] << 8);
    uint32_t nameLength = 0;
    int status = STUB_EXIT_DAMAGED;
    if (stubSize == 0 || stubSize >= size) {
        SayLine(StubText(TEXT_SIZE_ERROR));
    } else {
        nameLength = ReadHeader(own, stubSize, password, trailer[0]);
        if (!nameLength) status = STUB_EXIT_WRONG_PASSWORD;
    }
    if (nameLength) {
        unsigned char name[STUB_TEXT_MAX];
        char platformName[3 * STUB_TEXT_MAX];
        uint32_t nameRead = ReadDecipheredString(own, &key, name, nameLength), platformLength = 0;
        int32_t bodySize = size - stubSize - KR1_EXE_FIXED_SIZE - (int32_t)nameLength;
        if (nameRead && bodySize < 0) StubFail(StubText(TEXT_DATA_ERROR), STUB_EXIT_DAMAGED);
        if (nameRead && StoredNameIsSafe(name, nameRead))
            platformLength = PlatformNameFromStored(name, nameRead, platformName);
        if (platformLength == 0) {
            SayLine(StubText(TEXT_NAME_ERROR));
        } else {
            RestoreFile(own, ownPath, replaceAgreed, platformName, platformLength, bodySize);
            status = STUB_EXIT_OK;
        }
    }
    Checked(PlatformClose(own));
    Wipe(&key, sizeof key);
    return status;
}

/* The usage: how to give the password and /Y, and the exit statuses. */
static void SayUsage(const char* ownPath) {
    Say(StubText(TEXT_USAGE_HEAD));
    if (ownPath) SayPath(ownPath + DirPartLength(ownPath, PlatformSeparators, PlatformShiftJisPaths));
    Say(StubText(TEXT_USAGE_BODY));
}

int StubMain(void) {
    WipeAtExit(&key, sizeof key);
    WipeAtExit(&runPassword, sizeof runPassword);
    SayLine(StubText(TEXT_BANNER));
    const char* ownPath = PlatformOwnPath();
    const char* tail = PlatformCommandTail();
    if (UsageAsked(tail)) {
        SayUsage(ownPath);
        return STUB_EXIT_USAGE;
    }
    if (!ownPath) StubFail(StubText(TEXT_OWN_PATH_LONG), STUB_EXIT_IO_FAILURE);
    CheckBounds(ownPath);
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
    /* A password given as a word gets one try; one typed at the prompt gets
       more, until the input ends. */
    const int given = PasswordFromTail(tail, &runPassword, !sealed);
    int status = STUB_EXIT_WRONG_PASSWORD, inputOpen = 1;
    for (int tries = 1;; ++tries) {
        if (!given) {
            int line = PasswordFromPrompt(&runPassword, sealed);
            /* The input ended: nothing more to try. An empty line is a
               password (format 1 may have one), no line at all is none. */
            if (line < 0 && tries > 1) break;
            if (line < 0) {
                SayLine(StubText(TEXT_NO_PASSWORD));
                status = STUB_EXIT_NO_PASSWORD;
                break;
            }
            inputOpen = line > 0;
        }
#ifndef STUB_NO_FORMAT2
        if (sealed)
            status = RestoreSealed(ownPath, &runPassword, ReplaceAgreed(tail, !sealed));
        else
#endif
            status = DecryptSelf(ownPath, &runPassword, ReplaceAgreed(tail, !sealed));
        if (status != STUB_EXIT_WRONG_PASSWORD || given || !inputOpen || tries == STUB_PASSWORD_TRIES) break;
    }
    /* The password leaves no copy behind in memory. */
    Wipe(&runPassword, sizeof runPassword);
    return status;
}
