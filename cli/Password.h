// Where a password comes from: the first line of a file, a prompt without
// echo on the terminal, or one line of standard input. Never an argument.
#pragma once

#include <string>

#include "engine/core/SecretMemory.h"

namespace kagiroku {
namespace cli {

struct PasswordRequest {
    const std::string* file = nullptr;  // --password-file, when given
    bool confirm = false;               // ask twice on the terminal (encrypt)
    bool forEncrypt = false;            // at least 4 bytes
    int format = 1;                     // the container's format: how bytes are counted
    bool stdinIsData = false;           // standard input carries the file: never read a password there
};

// The UTF-8 byte-order mark a Windows editor puts at the start of a text file.
extern const char* const ByteOrderMark;

// Reads the password into bytes that are wiped when they go, and checks its
// length as the container counts it (format 1: bytes of its CP932 form;
// format 2: bytes of its UTF-8 form): at most 255, and at least 4 for
// encryption. Fails with a message for the user otherwise. A password file
// whose line starts with a byte-order mark gives the line without it (as a
// final CR is dropped); the return value then is true.
bool ReadPassword(const PasswordRequest& request, WipedBytes& password);

}  // namespace cli
}  // namespace kagiroku
