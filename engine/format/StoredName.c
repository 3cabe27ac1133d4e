/* The stored-name rule (StoredName.h). */
#include "engine/format/StoredName.h"

/* Only 'a'..'z' change, so every byte of a multi-byte character passes unchanged. */
static unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c; }

/* Whether name[0..n) equals the upper-case ASCII word[0..wn). */
static int IsWord(const unsigned char* name, unsigned long n, const char* word) {
    /* Stops at n, so a shorter name fails inside the loop and the final test refuses a longer one,
       e.g. "CONX" against "CON". */
    unsigned long i = 0;
    for (; word[i]; ++i)
        if (i >= n || Upper(name[i]) != (unsigned char)word[i]) return 0;
    return i == n;
}

int kr_is_device_name(const unsigned char* name, unsigned long n) {
    /* Only the part before the first dot counts: "nul.txt" stops base at 3 and matches NUL. */
    unsigned long base = 0;
    while (base < n && name[base] != '.')
        ++base;
    /* Spaces before the dot are dropped: "CON .txt" gives base 3. */
    while (base > 0 && name[base - 1] == ' ')
        --base;
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (unsigned long d = 0; d < sizeof devices / sizeof devices[0]; ++d)
        if (IsWord(name, base, devices[d])) return 1;
    /* Exactly one digit 1..9 must follow: "COM1" matches, "COM0" and "COM10" do not. */
    return base == 4 && (IsWord(name, 3, "COM") || IsWord(name, 3, "LPT")) && name[3] >= '1' && name[3] <= '9';
}

/* The rules on ASCII bytes, which UTF-8 and Shift-JIS share: dots, the
   trailing dot or space, and device names. */
static int AsciiRules(const unsigned char* name, unsigned long n) {
    /* Only the whole name "." or ".." is refused; ".profile" passes. */
    if (name[0] == '.' && (n == 1 || (n == 2 && name[1] == '.'))) return KR_NAME_DOTS;
    /* Callers refuse an empty name first, so name[n - 1] is in range. */
    if (name[n - 1] == '.' || name[n - 1] == ' ') return KR_NAME_TRAILING;
    return kr_is_device_name(name, n) ? KR_NAME_DEVICE : KR_NAME_OK;
}

int kr_stored_name_status(const unsigned char* name, unsigned long n, unsigned long maxBytes) {
    /* Tested before the length, so an empty name is KR_NAME_EMPTY even with maxBytes 0. */
    if (n == 0) return KR_NAME_EMPTY;
    if (n > maxBytes) return KR_NAME_TOO_LONG;
    int worst = KR_NAME_OK;
    for (unsigned long i = 0; i < n;) {
        unsigned long b = name[i], extra, code, least;
        /* The lead byte gives the continuation count, its payload bits and the least code point
           that needs that length; C0, C1 and F5..FF lead nothing. */
        if (b < 0x80) {
            extra = 0, code = b, least = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1, code = b & 0x1F, least = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2, code = b & 0x0F, least = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3, code = b & 0x07, least = 0x10000;
        } else {
            return KR_NAME_ENCODING;
        }
        /* A sequence cut off by the end of the name is an encoding fault. */
        if (n - i <= extra) return KR_NAME_ENCODING;
        for (unsigned long k = 1; k <= extra; ++k) {
            if ((name[i + k] & 0xC0) != 0x80) return KR_NAME_ENCODING;
            code = (code << 6) | (name[i + k] & 0x3F);
        }
        /* Overlong forms fail the least test: E0 80 AF decodes to 0x2F, below 0x800. */
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return KR_NAME_ENCODING;
        int found = KR_NAME_OK;
        if (code == '/' || code == '\\' || code == ':')
            found = KR_NAME_SEPARATOR;
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            found = KR_NAME_CONTROL;
        else if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069))
            found = KR_NAME_BIDI;
        else if (code == 0xFEFF)
            found = KR_NAME_BOM;
        /* The lowest status found wins; an encoding fault returns at once. */
        if (found && (!worst || found < worst)) worst = found;
        i += extra + 1;
    }
    /* The ASCII rules run only without a character fault, keeping the lowest status: a name
       holding ':' and ending in '.' gives KR_NAME_SEPARATOR, not KR_NAME_TRAILING. */
    return worst ? worst : AsciiRules(name, n);
}

int kr_stored_name_status_cp932(const unsigned char* name, unsigned long n, unsigned long maxBytes) {
    if (n == 0) return KR_NAME_EMPTY;
    if (n > maxBytes) return KR_NAME_TOO_LONG;
    int worst = KR_NAME_OK;
    for (unsigned long i = 0; i < n; ++i) {
        unsigned char b = name[i];
        /* A lead byte and its trail byte are skipped together, so a trail byte of 0x5C, inside
           40..FC, is never taken for a backslash. */
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
            if (i + 1 == n || name[i + 1] < 0x40 || name[i + 1] > 0xFC || name[i + 1] == 0x7F) return KR_NAME_ENCODING;
            ++i;
            continue;
        }
        /* Every other byte is one character, checked only for separators and controls. */
        int found = KR_NAME_OK;
        if (b == '/' || b == '\\' || b == ':')
            found = KR_NAME_SEPARATOR;
        else if (b < 0x20 || b == 0x7F)
            found = KR_NAME_CONTROL;
        if (found && (!worst || found < worst)) worst = found;
    }
    return worst ? worst : AsciiRules(name, n);
}

/* Whether Windows also reads name[0..n) as a device: spaces in front of
   it, or COM and LPT with a superscript one, two or three (U+00B9, U+00B2,
   U+00B3), which Windows counts as digits. */
static int IsWindowsDevice(const unsigned char* name, unsigned long n) {
    unsigned long start = 0;
    /* Leading spaces are skipped before the device test, so " CON" is found. */
    while (start < n && name[start] == ' ')
        ++start;
    if (kr_is_device_name(name + start, n - start)) return 1;
    unsigned long base = start;
    while (base < n && name[base] != '.')
        ++base;
    while (base > start && name[base - 1] == ' ')
        --base;
    const unsigned char* word = name + start;
    /* A superscript one, two or three is the UTF-8 pair C2 B9, C2 B2 or C2 B3, so the base must be
       exactly five bytes: "COM" and one pair. */
    return base - start == 5 && (IsWord(word, 3, "COM") || IsWord(word, 3, "LPT")) && word[3] == 0xC2 &&
           (word[4] == 0xB9 || word[4] == 0xB2 || word[4] == 0xB3);
}

int kr_portable_name_status(const unsigned char* name, unsigned long n, unsigned long maxBytes) {
    /* The portable limit caps the caller's: with maxBytes 1000 a name may still hold only 255
       bytes. */
    int status = kr_stored_name_status(name, n, maxBytes < KR_MAX_PORTABLE_NAME ? maxBytes : KR_MAX_PORTABLE_NAME);
    if (status != KR_NAME_OK) return status;
    /* Runs only after the stored-name rule passes, so its lower statuses are reported first. */
    if (IsWindowsDevice(name, n)) return KR_NAME_DEVICE;
    for (unsigned long i = 0; i < n; ++i)
        if (name[i] == '<' || name[i] == '>' || name[i] == '"' || name[i] == '|' || name[i] == '?' || name[i] == '*')
            return KR_NAME_RESERVED;
    return KR_NAME_OK;
}

int kr_restorable_name_status(const unsigned char* name, unsigned long n, unsigned long maxBytes) {
#ifdef _WIN32
    return kr_portable_name_status(name, n, maxBytes);
#else
    return kr_stored_name_status(name, n, maxBytes);
#endif
}
