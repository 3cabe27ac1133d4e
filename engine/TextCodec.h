// Conversion between the platform's text encoding and the CP932 bytes kept in containers.
#pragma once

#include <string>

namespace kagiroku {

// Container names and passwords are CP932 bytes on every platform. On Windows
// the program's text already is CP932 and both conversions copy. On Linux the
// text is UTF-8 and iconv converts it. A conversion fails (false, out left
// undefined) when the text holds a character the target cannot represent or
// a byte sequence that is not valid in the source encoding. The container
// operations report such a failure as TextEncodingError (Container.h); callers
// can check a name or password beforehand with ToContainerText.
bool ToContainerText(const std::string& text, std::string& cp932);
bool FromContainerText(const std::string& cp932, std::string& text);

// Format 2 keeps names and passwords as UTF-8 on every platform. On Linux the
// program's text already is UTF-8 (checked, then copied); on Windows it is
// converted from and to CP932. false when the text does not convert.
bool ToUtf8Text(const std::string& text, std::string& utf8);
bool FromUtf8Text(const std::string& utf8, std::string& text);
// Well-formed UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(const std::string& text);

}  // namespace kagiroku
