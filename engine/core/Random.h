// Random bytes from the system's generator (OpenSSL's RAND_bytes on Linux,
// BCryptGenRandom on Windows).
#pragma once

#include <cstddef>

namespace kagiroku {

// count bytes from the system's random generator; CryptoError when it has none.
void RandomBytes(void* buffer, std::size_t count);

}  // namespace kagiroku
