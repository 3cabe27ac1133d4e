// UTF-8 to UTF-16 and back, written out so that both platforms convert alike.
#include "engine/text/WideText.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kagiroku {

namespace {

// Written by ToUtf16 once for each byte that starts no well-formed sequence.
constexpr char16_t Replacement = 0xFFFD;

template <class Wide16>
void Append(Wide16& out, std::uint32_t value) {
    if (value < 0x10000) {
        out += static_cast<typename Wide16::value_type>(value);
    } else {
        // Above the BMP the value is split into a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
        value -= 0x10000;
        out += static_cast<typename Wide16::value_type>(0xD800 + (value >> 10));
        out += static_cast<typename Wide16::value_type>(0xDC00 + (value & 0x3FF));
    }
}

// The value of the sequence at p (at most `left` bytes), and its length; 0
// for a byte that starts no well-formed sequence. Surrogates are taken: they
// are what a lone surrogate of a Windows name becomes.
int Decode(const unsigned char* p, std::size_t left, std::uint32_t& value) {
    const unsigned char c = p[0];
    if (c < 0x80) return value = c, 1;
    int more;
    std::uint32_t least;
    if ((c & 0xE0) == 0xC0)
        more = 1, value = c & 0x1F, least = 0x80;
    else if ((c & 0xF0) == 0xE0)
        more = 2, value = c & 0x0F, least = 0x800;
    else if ((c & 0xF8) == 0xF0)
        more = 3, value = c & 0x07, least = 0x10000;
    else
        return 0;
    // The trailing bytes must all lie within `left` before any of them is read.
    if (left < static_cast<std::size_t>(more) + 1) return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // The minimum refuses overlong forms (C0 80 decodes to 0, below 0x80), and the cap refuses F4
    // 90 80 80 (0x110000).
    if (value < least || value > 0x10FFFF) return 0;
    return more + 1;
}

void AppendUtf8(std::string& out, std::uint32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

}  // namespace

std::size_t Utf8SequenceAt(const std::string& text, std::size_t at, std::uint32_t& code) {
    if (at >= text.size()) return 0;
    const int n = Decode(reinterpret_cast<const unsigned char*>(text.data()) + at, text.size() - at, code);
    // Decode accepts surrogates, but here they count as no sequence, so ED A0 80 (U+D800) makes
    // IsValidUtf8 false.
    if (n == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return static_cast<std::size_t>(n);
}

bool IsValidUtf8(const std::string& text) {
    std::uint32_t code = 0;
    // Empty text never enters the loop and is valid.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, at, code);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

namespace {

template <class Wide16>
void ToUtf16(const std::string& utf8, Wide16& out) {
    out.clear();
    // A sequence of n bytes yields at most two units (four bytes give a pair), so the UTF-16 text
    // is never longer than the UTF-8 bytes.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        std::uint32_t value = 0;
        const int n = Decode(p, left, value);
        // Only the one bad byte is skipped, so the next byte is tried as a fresh start; C3 41
        // gives U+FFFD then 'A'.
        if (n == 0) {
            out += Replacement;
            ++p, --left;
            continue;
        }
        Append(out, value);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    ToUtf16<std::u16string>(utf8, out);
    return out;
}

namespace {

template <class Char16>
std::string ToUtf8(const Char16* utf16, std::size_t size) {
    std::string out;
    // Each unit yields at most three bytes; a pair yields four bytes for two units.
    out.reserve(size * 3);
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t value = utf16[i];
        const bool high = value >= 0xD800 && value <= 0xDBFF;
        // A high surrogate is joined only with a following low one; a lone high or low surrogate
        // stays below 0x10000 and is written as three bytes, which Utf8ToUtf16 turns back into
        // that surrogate.
        if (high && i + 1 < size && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, value);
    }
    return out;
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& utf16) { return ToUtf8(utf16.data(), utf16.size()); }

#ifdef _WIN32

// This lets the std::wstring and wchar_t instances of ToUtf16 and ToUtf8 share the char16_t code.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows keeps wchar_t in 16 bits");

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    ToUtf16<std::wstring>(utf8, out);
    return out;
}

std::string Narrow(const wchar_t* text, std::size_t length) { return ToUtf8(text, length); }

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::string NarrowZ(const wchar_t* text) {
    std::size_t n = 0;
    // A null pointer leaves n at 0 and gives an empty string.
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return Narrow(text, n);
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    const std::wstring wa = Wide(a), wb = Wide(b);
    // A failed call returns 0 rather than CSTR_EQUAL, so it counts as unequal.
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(), static_cast<int>(wa.size()), wb.data(),
                          static_cast<int>(wb.size())) == CSTR_EQUAL;
}

#else

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    // Bytes are compared one by one, so any length difference means unequal, and bytes outside A
    // to Z must match exactly.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

#endif

}  // namespace kagiroku
