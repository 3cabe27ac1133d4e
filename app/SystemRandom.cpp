// The operating system's random source.
#include "app/SystemRandom.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <cerrno>
#include <sys/random.h>
#endif

#include "engine/IoError.h"

namespace kagiroku {

void FillSystemRandom(void* buffer, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
#ifdef _WIN32
    const NTSTATUS status = BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) throw IoError(static_cast<int32_t>(status));
#else
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(IoCodeFromErrno(errno));
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
#endif
}

uint32_t SystemRandomBelow(uint32_t k) {
    // Values at or above the largest multiple of k would favour small
    // results; draw again instead (rarely needed for small k).
    const uint64_t range = uint64_t{1} << 32;
    const uint64_t limit = range - range % k;
    uint32_t value = 0;
    do {
        FillSystemRandom(&value, sizeof value);
    } while (value >= limit);
    return value % k;
}

}  // namespace kagiroku
