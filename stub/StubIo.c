/* The stub's console and I/O helpers: lines, numbers and paths on standard
   output, the failure report of a file operation, and the end of a run with
   its secrets wiped. */
#include "stub/Stub.h"

int StubEnglish;

/* The version in the banner is the project's, given by the build as digits
   and dots (STUB_VERSION=1.15). */
#ifndef STUB_VERSION
#error "the build defines STUB_VERSION, the project's version"
#endif
#define STUB_QUOTED(x) #x
#define STUB_VERSION_TEXT(x) STUB_QUOTED(x)

/* Japanese in Shift-JIS (the build's execution character set), as MS-DOS
   shows it; English for a Windows of another language. */
static const char* const kJapanese[TEXT_COUNT] = {
    "<<< KagiRoku: 復号化 v" STUB_VERSION_TEXT(STUB_VERSION) " (c) KagiRoku project >>>",
    "作成 File: ",
    "既存 File: ",
    "上書きしません。上書きするには パスワードの後に /Y を付けます。",
    "上書きしますか？ (Y/N) ",
    "上書きしません。",
    "使い方: ",
    " [パスワード [/Y]]\r\n"
    "  パスワードを省くと入力を求めます (3 回まで)。\r\n"
    "  /Y  同じ名前のファイルを確認せずに置き換えます。\r\n"
    "終了コード: 0 復元した  1 入出力エラー  2 出力できない\r\n"
    "  3 壊れている (名前が不正)  4 置き換えなかった  5 Windows が必要\r\n"
    "  6 新しい版  7 パスワードが違う  8 この説明  255 中断\r\n",
    "何かキーを押すと閉じます。",
};
static const char* const kEnglish[TEXT_COUNT] = {
    "<<< KagiRoku: decrypt v" STUB_VERSION_TEXT(STUB_VERSION) " (c) KagiRoku project >>>",
    "Created File: ",
    "Existing File: ",
    "Not replaced. To replace it, put /Y after the password.",
    "Replace it? (Y/N) ",
    "Not replaced.",
    "Usage: ",
    " [password [/Y]]\r\n"
    "  Without a password it asks for one (three tries).\r\n"
    "  /Y  replaces a file of the stored name without asking.\r\n"
    "Exit status: 0 restored, 1 I/O error, 2 output not written,\r\n"
    "  3 damaged (or an unsafe name), 4 not replaced, 5 needs Windows,\r\n"
    "  6 newer version, 7 wrong password, 8 this help, 255 interrupted\r\n",
    "Press any key to close.",
};

const char* StubText(StubTextId id) { return (StubEnglish ? kEnglish : kJapanese)[id]; }

/* The secrets the run keeps in static memory, wiped wherever it ends. */
enum { kMaxSecrets = 4 };
static struct {
    void* at;
    uint32_t n;
} secrets[kMaxSecrets];
static uint32_t secretCount;

static uint32_t TextLength(const char* text) {
    uint32_t n = 0;
    while (text[n])
        ++n;
    return n;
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

void WipeAtExit(void* secret, uint32_t n) {
    if (secretCount < kMaxSecrets) {
        secrets[secretCount].at = secret;
        secrets[secretCount].n = n;
        ++secretCount;
    }
}

void StubExit(int status) {
    DropPending();
#ifndef STUB_NO_FORMAT2
    ForgetSealedKey();
#endif
    for (uint32_t i = 0; i < secretCount; ++i)
        Wipe(secrets[i].at, secrets[i].n);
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
