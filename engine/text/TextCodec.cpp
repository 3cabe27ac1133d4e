// Text conversion to and from the CP932 bytes kept in format-1 containers (the system's
// table on Windows, iconv on Linux).
#include "engine/text/TextCodec.h"

#include "engine/core/SecretMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <vector>
#endif

namespace kagiroku {

#ifdef _WIN32

namespace {

// CP932 is written through the system's own table, without best fit: a
// character CP932 does not hold makes the conversion fail instead of
// becoming a look-alike (a password would silently change).
// The wide copy of a password is wiped when dropped.
struct WipedWide {
    std::wstring text;
    ~WipedWide() {
        if (!text.empty()) Wipe(&text[0], text.size() * sizeof(wchar_t));
    }
};

bool Utf8ToCp932(const std::string& utf8, std::string& out) {
    out.clear();
    if (!IsValidUtf8(utf8)) return false;
    WipedWide w;
    w.text = Wide(utf8);
    if (w.text.empty()) return true;
    const int size = static_cast<int>(w.text.size());
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.text.data(), size, nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost) return false;
    out.assign(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.text.data(), size, &out[0], n, nullptr, &lost);
    return !lost;
}

bool Cp932ToUtf8(const std::string& cp932, std::string& out) {
    out.clear();
    if (cp932.empty()) return true;
    const int n = static_cast<int>(cp932.size());
    const int wide = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(), n, nullptr, 0);
    if (wide <= 0) return false;
    std::wstring w(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, cp932.data(), n, &w[0], wide);
    out = Narrow(w);
    return true;
}

}  // namespace

bool ToContainerText(const std::string& text, std::string& cp932) { return Utf8ToCp932(text, cp932); }

bool FromContainerText(const std::string& cp932, std::string& text) { return Cp932ToUtf8(cp932, text); }

#else

namespace {

// One whole conversion; false on any character that does not convert.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buffer.data();
    std::size_t dstLeft = buffer.size();
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const bool ok = rc != static_cast<std::size_t>(-1) && srcLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (ok) out.assign(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
    // The text may be a password.
    Wipe(buffer.data(), buffer.size());
    return ok;
}

}  // namespace

bool ToContainerText(const std::string& text, std::string& cp932) { return Convert("CP932", "UTF-8", text, cp932); }

bool FromContainerText(const std::string& cp932, std::string& text) { return Convert("UTF-8", "CP932", cp932, text); }

#endif

bool ToUtf8Text(const std::string& text, std::string& utf8) {
    if (!IsValidUtf8(text)) return false;
    utf8 = text;
    return true;
}

bool FromUtf8Text(const std::string& utf8, std::string& text) { return ToUtf8Text(utf8, text); }

}  // namespace kagiroku
