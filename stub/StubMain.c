/* One run of the stub: banner, password, and the restore of the stored file
   into the folder that holds the stub's own file. */
#include "stub/Stub.h"

static const char kBanner[] = "<<< KagiRoku: 復号化 v1.15 (c) KagiRoku project >>>";
static const char kMagic[8] = {'K', 'a', 'g', 'i', 'R', 'o', 'k', 'u'};

/* Header bytes before the name (magic, format byte, key check, name length)
   and trailer bytes (password length, stub size). */
enum { kHeaderFixed = 18, kTrailer = 3 };

/* Blocks read and written at once: one on MS-DOS, whose program has a single
   64 KiB segment, more where memory is plenty, for fewer system calls. */
#ifndef STUB_IO_BLOCKS
#define STUB_IO_BLOCKS 12
#endif
static unsigned char block[STUB_IO_BLOCKS * STUB_BLOCK_SIZE] __attribute__((aligned(8)));
static StubPassword runPassword;
static StubKey key;

/* The output while it is written: a file of our own beside the final name,
   removed on every way out but the rename. */
static char pendingPath[STUB_PATH_ROOM];
static StubFile pendingFile = -1;
static int pending;
/* Prefix and tries of the pending file's name: ~KAGI000.~@@ to ~KAGI099.~@@,
   a short name that MS-DOS takes as it is. */
static const char kPendingName[] = "~KAGI000.~@@";
enum { kPendingTries = 100 };

static uint32_t TextLength(const char* text)
{
    uint32_t n = 0;
    while (text[n])
        ++n;
    return n;
}

static int SameBytes(const unsigned char* a, const unsigned char* b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return 0;
    return 1;
}

void SayBytes(const char* bytes, uint32_t n)
{
    PlatformWrite(bytes, n);
}

void Say(const char* text)
{
    PlatformWrite(text, TextLength(text));
}

void SayLine(const char* text)
{
    Say(text);
    Say("\r\n");
}

void SayPath(const char* path)
{
    static const char kHex[] = "0123456789abcdef";
    const unsigned char* p = (const unsigned char*)path;
    uint32_t i = 0, start = 0;
    while (p[i]) {
        unsigned char b = p[i];
        uint32_t step = 1;
        int escape = b < 0x20 || b == 0x7F;
        if (PlatformShiftJisPaths && IsLeadByte(b)) {
            if (IsTrailByte(p[i + 1]))
                step = 2;
            else
                escape = 1;
        }
        if (escape) {
            char text[4] = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
            PlatformWritePath(path + start, i - start);
            SayBytes(text, 4);
            start = i + 1;
        }
        i += step;
    }
    PlatformWritePath(path + start, i - start);
}

static void SayNumber(uint32_t value)
{
    char digits[10];
    uint32_t at = sizeof digits;
    do {
        digits[--at] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    SayBytes(digits + at, sizeof digits - at);
}

static void Wipe(void* secret, uint32_t n)
{
    volatile unsigned char* at = secret;
    while (n--)
        *at++ = 0;
}

/* Closes and removes the pending file, if there is one. */
static void DropPending(void)
{
    if (pendingFile >= 0)
        PlatformClose(pendingFile);
    if (pending)
        PlatformRemove(pendingPath);
    pendingFile = -1;
    pending = 0;
}

void StubExit(int status)
{
    DropPending();
    Wipe(&key, sizeof key);
    Wipe(&runPassword, sizeof runPassword);
    PlatformExit(status);
}

void StubFail(const char* text, int status)
{
    SayLine(text);
    StubExit(status);
}

void IoFailure(int32_t code)
{
    Say("I/O Error! (");
    SayNumber((uint32_t)code);
    SayLine(")");
    StubExit(STUB_EXIT_IO_FAILURE);
}

int32_t Checked(int32_t result)
{
    if (result < 0)
        IoFailure(-result);
    return result;
}

static void ReadExactly(StubFile file, unsigned char* buffer, uint32_t n)
{
    if ((uint32_t)Checked(PlatformRead(file, buffer, n)) != n)
        IoFailure(STUB_READ_BEYOND_END);
}

/* Ends the run for an output that will not be written, naming its path. */
static void OutputRefused(const char* what, const char* path)
{
    Say(what);
    SayPath(path);
    SayLine("");
    StubExit(STUB_EXIT_NO_OUTPUT);
}

int ReplaceAgreed(const char* tail)
{
    const unsigned char* at = (const unsigned char*)tail;
    for (int word = 0;; ++word) {
        while (*at && *at <= 0x20)
            ++at;
        if (!*at)
            return 0;
        const unsigned char* start = at;
        while (*at > 0x20)
            ++at;
        if (word > 0 && at - start == 2 && start[0] == '/' && (start[1] | 0x20) == 'y')
            return 1;
    }
}

int PasswordFromTail(const char* tail, StubPassword* password)
{
    const unsigned char* at = (const unsigned char*)tail;
    while (*at && *at <= 0x20)
        ++at;
    password->length = 0;
    if (!*at)
        return 0;
    while (*at > 0x20 && password->length < STUB_TEXT_MAX)
        password->bytes[password->length++] = *at++;
    return 1;
}

void PasswordFromPrompt(StubPassword* password)
{
    /* Echo goes off before the prompt shows, so keys typed ahead stay hidden. */
    int console = PlatformBeginKeys();
    Say("PassWord = ");
    password->length = 0;
    for (;;) {
        int c = PlatformReadKey();
        if (c < 0 || c == '\r' || c == '\n' || c == 0x1A)
            break;
        if (console && c == 0x03) {
            PlatformEndKeys();
            StubExit(STUB_EXIT_BREAK);
        }
        if (console && (c == 0x08 || c == 0x7F)) {
            if (password->length) {
                --password->length;
                Say("\b \b");
            }
        } else if (password->length < STUB_TEXT_MAX) {
            password->bytes[password->length++] = (unsigned char)c;
            if (console)
                Say("*");
        }
    }
    PlatformEndKeys();
    Say("\r\n");
}

/* Deciphers bodySize bytes block by block from own into output. */
static void RestoreBody(StubFile own, StubFile output, int32_t bodySize)
{
    for (int32_t left = bodySize; left > 0;) {
        uint32_t n = (uint32_t)left > sizeof block ? sizeof block : (uint32_t)left;
        if ((uint32_t)Checked(PlatformRead(own, block, n)) != n)
            StubFail("Data Error!", STUB_EXIT_SHORT_DATA);
        for (uint32_t at = 0; at < n; at += STUB_BLOCK_SIZE)
            DecipherBlock(&key, block + at, n - at > STUB_BLOCK_SIZE ? STUB_BLOCK_SIZE : n - at);
        if ((uint32_t)Checked(PlatformWriteFile(output, block, n)) != n)
            IoFailure(STUB_DISK_FULL);
        if (PlatformBreakPressed())
            StubExit(STUB_EXIT_BREAK);
        left -= (int32_t)n;
    }
}

/* Reads the header at stubSize and checks it against the password; returns
   the name length, or 0 after "PassWord Error!". */
static uint32_t ReadHeader(StubFile own, int32_t stubSize, const StubPassword* password,
                           uint32_t passwordLength)
{
    unsigned char magic[8], format, keyCheck[8], nameLength;
    Checked(PlatformSeek(own, stubSize));
    int32_t magicLength = Checked(PlatformRead(own, magic, 8));
    ReadExactly(own, &format, 1);
    uint32_t keyLength = ReadDecipheredString(own, &key, keyCheck, 8);
    ReadExactly(own, &nameLength, 1);
    if (password->length != passwordLength || magicLength != 8 || !SameBytes(magic, (const unsigned char*)kMagic, 8)
        || keyLength != 8 || !SameBytes(keyCheck, magic, 8) || nameLength == 0 || nameLength == 255) {
        SayLine("PassWord Error!");
        return 0;
    }
    return nameLength;
}

/* Creates the pending file beside path under the first free name of ours. */
static int CreatePending(const char* path)
{
    uint32_t at = ExtractDir(path, pendingPath);
    if (at + sizeof kPendingName > sizeof pendingPath)
        return 0;
    for (uint32_t i = 0; i < sizeof kPendingName; ++i)
        pendingPath[at + i] = kPendingName[i];
    for (uint32_t n = 0; n < kPendingTries; ++n) {
        pendingPath[at + 6] = (char)('0' + n / 10);
        pendingPath[at + 7] = (char)('0' + n % 10);
        StubFile file = PlatformCreateNew(pendingPath);
        if (file >= 0) {
            pendingFile = file;
            pending = 1;
            return 1;
        }
        if (file != -STUB_NAME_TAKEN)
            return 0;
    }
    return 0;
}

/* Asks at the console whether the file at path may be replaced; No unless
   the answer is Y. Standard input from a file or a pipe answers No. */
static int MayReplace(const char* path)
{
    Say("既存 File: ");
    SayPath(path);
    SayLine("");
    if (!PlatformBeginKeys()) {
        PlatformEndKeys();
        SayLine("上書きしません。上書きするには パスワードの後に /Y を付けます。");
        return 0;
    }
    Say("上書きしますか？ (Y/N) ");
    int c = PlatformReadKey();
    PlatformEndKeys();
    if (c == 0x03)
        StubExit(STUB_EXIT_BREAK);
    int yes = c == 'Y' || c == 'y';
    SayLine(yes ? "Y" : "N");
    if (!yes)
        SayLine("上書きしません。");
    return yes;
}

/* Writes the body into the pending file and gives it the output's name. */
static void WriteOutput(StubFile own, const char* path, int replace, int32_t bodySize)
{
    /* A break while the pending file exists removes it before the end. */
    PlatformHoldBreaks(1);
    if (!CreatePending(path))
        OutputRefused("Create Error! ", path);
    RestoreBody(own, pendingFile, bodySize);
    Checked(PlatformFlush(pendingFile));
    StubFile written = pendingFile;
    pendingFile = -1;
    Checked(PlatformClose(written));
    if (PlatformBreakPressed())
        StubExit(STUB_EXIT_BREAK);
    if (PlatformRename(pendingPath, path, replace) < 0)
        OutputRefused("Create Error! ", path);
    pending = 0;
    PlatformHoldBreaks(0);
}

/* Writes the stored name's file beside the stub and reports it. */
static void RestoreFile(StubFile own, const char* ownPath, int replaceAgreed,
                        const char* name, uint32_t nameLength, int32_t bodySize)
{
    static char composed[2 * STUB_PATH_ROOM], path[STUB_PATH_ROOM];
    uint32_t dirLength = ExtractDir(ownPath, composed);
    uint32_t at = dirLength > STUB_PATH_ROOM - 1 ? STUB_PATH_ROOM - 1 : dirLength;
    for (uint32_t i = 0; i < nameLength; ++i)
        composed[at + i] = name[i];
    composed[at + nameLength] = 0;
    /* The path is kept whole or refused; a cut name would be another file. */
    if (dirLength + nameLength > PlatformPathMax || !PlatformRealPath(composed, path))
        OutputRefused("Create Error! ", composed);
    /* From here on the name is the one the system writes, which is what the
       checks ask about and what the lines say. */
    int state = PlatformPathState(path);
    if (state == STUB_OTHER)
        OutputRefused("Create Error! ", path);
    if (state == STUB_REGULAR_FILE && PlatformSameFile(path, ownPath))
        OutputRefused("Same File Error! ", path);
    if (state == STUB_REGULAR_FILE && !replaceAgreed && !MayReplace(path))
        StubExit(STUB_EXIT_KEPT);
    WriteOutput(own, path, state == STUB_REGULAR_FILE, bodySize);
    Say("作成 File: ");
    SayPath(path);
    Say(" [ ");
    SayNumber((uint32_t)bodySize);
    SayLine(" ]");
}

int HoldsFormat2(const char* ownPath)
{
    /* "KAGIROKU", version 2, the rest of the 38-byte header, and StubSize. */
    static const unsigned char kFormat2[9] = {'K', 'A', 'G', 'I', 'R', 'O', 'K', 'U', 2};
    enum { kMinimum = 38 + 2 };
    unsigned char bytes[9];
    int found = 0;
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0)
        return 0;
    int32_t size = PlatformSize(own);
    if (size >= kMinimum && PlatformSeek(own, size - 2) == 0 && PlatformRead(own, bytes, 2) == 2) {
        int32_t stubSize = bytes[0] | (bytes[1] << 8);
        found = stubSize > 0 && stubSize <= size - kMinimum && PlatformSeek(own, stubSize) == 0
             && PlatformRead(own, bytes, 9) == 9 && SameBytes(bytes, kFormat2, 9);
    }
    PlatformClose(own);
    return found;
}

void DecryptSelf(const char* ownPath, const StubPassword* password, int replaceAgreed)
{
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0)
        return;
    PrepareKey(password, &key);
    int32_t size = Checked(PlatformSize(own));
    unsigned char trailer[kTrailer];
    if (size < kTrailer)
        IoFailure(STUB_READ_BEYOND_END);
    Checked(PlatformSeek(own, size - kTrailer));
    ReadExactly(own, trailer, kTrailer);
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
        int32_t bodySize = size - stubSize - kHeaderFixed - (int32_t)nameLength - kTrailer;
        if (nameRead && bodySize < 0)
            StubFail("Data Error!", STUB_EXIT_SHORT_DATA);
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

int StubMain(void)
{
    SayLine(kBanner);
    if (!PlatformOwnPath())
        StubFail("Own Path Too Long!", STUB_EXIT_IO_FAILURE);
    /* Before the password is asked for: it would be no use here. */
    if (PlatformFormat2Elsewhere && HoldsFormat2(PlatformOwnPath()))
        StubFail("Format 2 Error! Windows で実行してください。", STUB_EXIT_NEEDS_WINDOWS);
    if (!PasswordFromTail(PlatformCommandTail(), &runPassword))
        PasswordFromPrompt(&runPassword);
    DecryptSelf(PlatformOwnPath(), &runPassword, ReplaceAgreed(PlatformCommandTail()));
    /* The password leaves no copy behind in memory. */
    Wipe(&runPassword, sizeof runPassword);
    return STUB_EXIT_OK;
}
