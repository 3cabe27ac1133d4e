/* One run of the stub: banner, password, and the restore of the stored file
   into the folder that holds the stub's own file. */
#include "stub/Stub.h"

static const char kBanner[] = "<<< KagiRoku: 復号化 v1.15 (c) KagiRoku project >>>";
static const char kMagic[8] = {'K', 'a', 'g', 'i', 'R', 'o', 'k', 'u'};

/* Header bytes before the name (magic, format byte, key check, name length)
   and trailer bytes (password length, stub size). */
enum { kHeaderFixed = 18, kTrailer = 3 };

static unsigned char block[STUB_BLOCK_SIZE];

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

void StubFail(const char* text, int status)
{
    SayLine(text);
    PlatformExit(status);
}

void IoFailure(int32_t code)
{
    Say("I/O Error! (");
    SayNumber((uint32_t)code);
    SayLine(")");
    PlatformExit(STUB_EXIT_IO_FAILURE);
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
    SayLine(path);
    PlatformExit(STUB_EXIT_NO_OUTPUT);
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
            PlatformExit(STUB_EXIT_BREAK);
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
static void RestoreBody(StubFile own, StubFile output, const StubPassword* password,
                        int32_t bodySize)
{
    for (int32_t left = bodySize; left > 0;) {
        uint32_t n = left > STUB_BLOCK_SIZE ? STUB_BLOCK_SIZE : (uint32_t)left;
        if ((uint32_t)ReadAndDecipher(own, password, block, n) != n)
            StubFail("Data Error!", STUB_EXIT_SHORT_DATA);
        if ((uint32_t)Checked(PlatformWriteFile(output, block, n)) != n)
            IoFailure(STUB_DISK_FULL);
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
    uint32_t keyLength = ReadDecipheredString(own, password, keyCheck, 8);
    ReadExactly(own, &nameLength, 1);
    if (password->length != passwordLength || magicLength != 8 || !SameBytes(magic, (const unsigned char*)kMagic, 8)
        || keyLength != 8 || !SameBytes(keyCheck, magic, 8) || nameLength == 0 || nameLength == 255) {
        SayLine("PassWord Error!");
        return 0;
    }
    return nameLength;
}

/* Writes the stored name's file beside the stub and reports it. */
static void RestoreFile(StubFile own, const char* ownPath, const StubPassword* password,
                        const unsigned char* name, uint32_t nameLength, int32_t bodySize)
{
    char path[2 * STUB_TEXT_MAX + 2];
    uint32_t dirLength = ExtractDir(ownPath, path);
    uint32_t at = dirLength > STUB_TEXT_MAX ? STUB_TEXT_MAX : dirLength;
    for (uint32_t i = 0; i < nameLength; ++i)
        path[at + i] = (char)name[i];
    path[at + nameLength] = 0;
    /* The path is kept whole or refused; a cut name would be another file. */
    if (dirLength + nameLength > STUB_TEXT_MAX)
        OutputRefused("Create Error! ", path);
    if (PlatformSameFile(path, ownPath))
        OutputRefused("Same File Error! ", path);
    StubFile output = PlatformCreate(path);
    if (output < 0)
        OutputRefused("Create Error! ", path);
    RestoreBody(own, output, password, bodySize);
    Say("作成 File: ");
    Say(path);
    Say(" [ ");
    SayNumber((uint32_t)bodySize);
    SayLine(" ]");
    Checked(PlatformClose(output));
}

void DecryptSelf(const char* ownPath, const StubPassword* password)
{
    StubFile own = PlatformOpenRead(ownPath);
    if (own < 0)
        return;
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
        uint32_t nameRead = ReadDecipheredString(own, password, name, nameLength);
        int32_t bodySize = size - stubSize - kHeaderFixed - (int32_t)nameLength - kTrailer;
        if (nameRead == 0)
            SayLine("FileName Error!");
        else if (bodySize < 0)
            StubFail("Data Error!", STUB_EXIT_SHORT_DATA);
        else if (!StoredNameIsSafe(name, nameRead))
            SayLine("FileName Error!");
        else
            RestoreFile(own, ownPath, password, name, nameRead, bodySize);
    }
    Checked(PlatformClose(own));
}

int StubMain(void)
{
    StubPassword password;
    SayLine(kBanner);
    if (!PasswordFromTail(PlatformCommandTail(), &password))
        PasswordFromPrompt(&password);
    DecryptSelf(PlatformOwnPath(), &password);
    /* The password leaves no copy behind in memory. */
    volatile unsigned char* wipe = password.bytes;
    for (uint32_t i = 0; i < STUB_TEXT_MAX; ++i)
        wipe[i] = 0;
    return STUB_EXIT_OK;
}
