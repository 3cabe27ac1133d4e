// The operating system's random source: BCryptGenRandom on Windows, getrandom on Linux.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kagiroku {

// Fills buffer with count random bytes. A failing source raises IoError with
// the system's code; there is no weaker fallback.
void FillSystemRandom(void* buffer, std::size_t count);

// A uniform number in 0 .. k-1 (k >= 1), without modulo bias.
uint32_t SystemRandomBelow(uint32_t k);

}  // namespace kagiroku
