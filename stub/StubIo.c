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
   shows it: the specified lines keep their bytes. English for a Windows of
   another language, in the usual casing. */
static const char* const kJapanese[TEXT_COUNT] = {
    "<<< KagiRoku: 復号化 v" STUB_VERSION_TEXT(STUB_VERSION) " (c) KagiRoku project >>>",
    "PassWord = ",
    "PassWord Error!",
    "Size Error!",
    "FileName Error!",
    "Data Error!",
    "Header Error!",
    "Version Error!",
    "Same File Error! ",
    "Create Error! ",
    "Own Path Too Long!",
    "I/O Error! (%)",
    "壊れています: 途中で切れています (データの終わり: %)。",
    "壊れています: 1 バイトが位置 % から付け足されています。",
    "壊れています: % バイトが位置 % から付け足されています。",
    "壊れています: 位置 % が書き換えられています。",
    "壊れています (位置 %)。",
    "壊れています: 終わりが切れているか、付け足されています。",
    "パスワードがありません (入力が終わりました)。",
    "作成 File: ",
    "既存 File: ",
    "上書きしません。上書きするには パスワードの後に /Y を付けます。",
    "上書きしますか？ (y/N) ",
    "上書きしません。",
    "使い方: ",
    " [パスワード [/Y]]\r\n"
    "  パスワードを省くと入力を求めます (3 回まで)。空白を含むパスワードは \"\" で囲みます。\r\n"
    "  /Y  同じ名前のファイルを確認せずに置き換えます。\r\n"
    "終了コード: 0 復元した  1 入出力エラー  2 出力できない\r\n"
    "  3 壊れている (名前が不正)  4 置き換えなかった  5 Windows が必要\r\n"
    "  6 新しい版  7 パスワードが違う  8 この説明  9 パスワードがない\r\n"
    "  255 中断\r\n",
    "何かキーを押すと閉じます。",
};
static const char* const kEnglish[TEXT_COUNT] = {
    "<<< KagiRoku: decrypt v" STUB_VERSION_TEXT(STUB_VERSION) " (c) KagiRoku project >>>",
    "Password: ",
    "Wrong password!",
    "Size error!",
    "File name error!",
    "Data error!",
    "Header error!",
    "Version error!",
    "Same file error! ",
    "Create error! ",
    "Own path too long!",
    "I/O error! (%)",
    "Damaged: cut short, the data ends at %.",
    "Damaged: 1 byte appended at %.",
    "Damaged: % bytes appended at %.",
    "Damaged: changed at %.",
    "Damaged at %.",
    "Damaged: the end of the container is cut or appended.",
    "No password: the input ended.",
    "Created file: ",
    "Existing file: ",
    "Not replaced. To replace it, put /Y after the password.",
    "Replace it? (y/N) ",
    "Not replaced.",
    "Usage: ",
    " [password [/Y]]\r\n"
    "  Without a password it asks for one (three tries). Put a password\r\n"
    "  with blanks in \"double quotes\".\r\n"
    "  /Y  replaces a file of the stored name without asking.\r\n"
    "Exit status: 0 restored, 1 I/O error, 2 output not written,\r\n"
    "  3 damaged (or an unsafe name), 4 not replaced, 5 needs Windows,\r\n"
    "  6 newer version, 7 wrong password, 8 this help, 9 no password,\r\n"
    "  255 interrupted\r\n",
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

void SayText(const char* text, uint64_t first, uint64_t second) {
    uint64_t numbers[2] = {first, second};
    uint32_t next = 0, start = 0, i = 0;
    /* "%" is never the second byte of a Shift-JIS character. */
    for (; text[i]; ++i) {
        if (text[i] != '%') continue;
        SayBytes(text + start, i - start);
        SayNumber(numbers[next < 2 ? next++ : 1]);
        start = i + 1;
    }
    SayBytes(text + start, i - start);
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
    SayText(StubText(TEXT_IO_ERROR), (uint32_t)code, 0);
    SayLine("");
    StubExit(STUB_EXIT_IO_FAILURE);
}

int32_t Checked(int32_t result) {
    if (result < 0) IoFailure(-result);
    return result;
}

void ReadExactly(StubFile file, unsigned char* buffer, uint32_t n) {
    if ((uint32_t)Checked(PlatformRead(file, buffer, n)) != n) IoFailure(STUB_READ_BEYOND_END);
}
