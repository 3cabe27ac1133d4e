// UTF-8, the program's text on every platform, and the UTF-16 of the Windows API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kagiroku {

// UTF-8 to UTF-16. A byte that starts no well-formed sequence becomes U+FFFD;
// a surrogate written as three bytes (what Utf16ToUtf8 makes of a lone one)
// becomes that surrogate again, so that every name Windows holds survives the
// way through a std::string.
std::u16string Utf8ToUtf16(const std::string& utf8);
// UTF-16 to UTF-8. A surrogate without its partner is kept as three bytes, in
// the form above; IsValidUtf8 refuses such text.
std::string Utf16ToUtf8(const std::u16string& utf16);
// Well-formed UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(const std::string& text);
// The length of the well-formed sequence (in the sense above) at text[at], 1
// to 4, and its code point; 0 when none starts there.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at, std::uint32_t& code);

// Equal without regard to letter case: under the user's locale on Windows
// (CompareStringW, NORM_IGNORECASE), ASCII letters only elsewhere.
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

#ifdef _WIN32
// The same, for the wide calls: text as wchar_t (UTF-16 on Windows).
std::wstring Wide(const std::string& utf8);
std::string Narrow(const wchar_t* text, std::size_t length);
std::string Narrow(const std::wstring& text);
// A zero-terminated wide string from the system.
std::string NarrowZ(const wchar_t* text);
#endif

}  // namespace kagiroku
