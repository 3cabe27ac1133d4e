// Uniform numbers from the system's random generator.
#include "app/SystemRandom.h"

#include "engine/core/Random.h"

namespace kagiroku {

uint32_t SystemRandomBelow(uint32_t k) {
    // Values at or above the largest multiple of k would favour small
    // results; draw again instead (rarely needed for small k).
    const uint64_t range = uint64_t{1} << 32;
    const uint64_t limit = range - range % k;
    uint32_t value = 0;
    do {
        RandomBytes(&value, sizeof value);
    } while (value >= limit);
    return value % k;
}

}  // namespace kagiroku
