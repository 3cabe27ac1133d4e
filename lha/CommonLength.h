// How many bytes two places have in common, compared eight at a time.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kagiroku {

// At most `limit` bytes; both places must be readable for `limit` rounded up to 8 bytes.
inline unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
    unsigned n = 0;
    while (n < limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return std::min(limit, n + static_cast<unsigned>(__builtin_ctzll(x ^ y) >> 3));
        n += 8;
    }
    return limit;
}

}  // namespace kagiroku
