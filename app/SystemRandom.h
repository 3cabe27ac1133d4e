// Uniform numbers from the system's random generator (RandomBytes).
#pragma once

#include <cstdint>

namespace kagiroku {

// A uniform number in 0 .. k-1 (k >= 1), without modulo bias. A failing
// generator raises CryptoError; there is no weaker fallback.
uint32_t SystemRandomBelow(uint32_t k);

}  // namespace kagiroku
