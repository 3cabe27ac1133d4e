// Conversion between the program's text (UTF-8) and the CP932 bytes kept in format-1 containers.
#pragma once

#include <string>

#include "engine/text/WideText.h"  // IsValidUtf8

namespace kagiroku {

// The program's text is UTF-8 on every platform (Windows converts to UTF-16
// only at its wide calls). Format-1 container names and passwords are CP932
// bytes. A conversion fails (false, out left undefined) when the text holds a
// character the target cannot represent or a byte sequence that is not valid
// in the source encoding. The container operations report such a failure as
// PasswordNotStorable or NameNotStorable (Result.h); callers can check a name or password
// beforehand with ToContainerText.
bool ToContainerText(const std::string& text, std::string& cp932);
bool FromContainerText(const std::string& cp932, std::string& text);

// Format 2 keeps names and passwords as UTF-8, as the program's text is: both
// check that the text is well-formed UTF-8 and copy it; false when it is not.
bool ToUtf8Text(const std::string& text, std::string& utf8);
bool FromUtf8Text(const std::string& utf8, std::string& text);

}  // namespace kagiroku
