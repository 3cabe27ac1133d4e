// The error of the platform's cryptographic service (the random source, the
// cipher, scrypt): a refusal it should never make.
#pragma once

#include <stdexcept>
#include <string>

namespace kagiroku {

// The platform refused a call it should never refuse (no random bytes, no
// cipher). Out of memory for scrypt is reported by Scrypt's result instead.
class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace kagiroku
