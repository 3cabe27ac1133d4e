// Text conversion to and from the CP932 bytes kept in containers (iconv on Linux).
#include "engine/TextCodec.h"

#ifndef _WIN32
#include <iconv.h>

#include <cerrno>
#include <vector>
#endif

namespace kagiroku {

#ifdef _WIN32

bool ToContainerText(const std::string& text, std::string& cp932) {
    cp932 = text;
    return true;
}

bool FromContainerText(const std::string& cp932, std::string& text) {
    text = cp932;
    return true;
}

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
    return ok;
}

}  // namespace

bool ToContainerText(const std::string& text, std::string& cp932) {
    return Convert("CP932", "UTF-8", text, cp932);
}

bool FromContainerText(const std::string& cp932, std::string& text) {
    return Convert("UTF-8", "CP932", cp932, text);
}

#endif

}  // namespace kagiroku
