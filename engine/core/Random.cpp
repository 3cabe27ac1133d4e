// Random bytes from the system's generator.
#include "engine/core/Random.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <openssl/err.h>
#include <openssl/rand.h>
#endif

#include <algorithm>
#include <climits>

#include "engine/core/CryptoError.h"

namespace kagiroku {

// A count of zero never calls the generator.
void RandomBytes(void* buffer, std::size_t count) {
    auto* at = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        // Pieces of at most INT_MAX bytes, because RAND_bytes takes an int length. For example,
        // 3000000000 bytes go as 2147483647, then 852516353.
        const std::size_t n = std::min<std::size_t>(count, INT_MAX);
#ifdef _WIN32
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, at, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            throw CryptoError("no random bytes");
#else
        if (RAND_bytes(at, static_cast<int>(n)) != 1) {
            // Clears OpenSSL's error queue for this thread, so a later OpenSSL call on it does not
            // report this failure.
            ERR_clear_error();
            throw CryptoError("no random bytes");
        }
#endif
        at += n;
        count -= n;
    }
}

}  // namespace kagiroku
