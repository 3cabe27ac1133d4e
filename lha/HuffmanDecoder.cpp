// Building the two-level decoding table from canonical code lengths.
#include "lha/HuffmanDecoder.h"

#include <algorithm>

#include "lha/Methods.h"

namespace kagiroku {

bool HuffmanDecoder::Build(const uint8_t* lengths, int count) {
    int perLength[kMaxCodeLength + 1] = {};
    for (int s = 0; s < count; ++s) {
        if (lengths[s] > kMaxCodeLength) return false;
        ++perLength[lengths[s]];
    }
    // Canonical codes: shorter first, equal lengths in symbol order. Check the Kraft sum on the way.
    uint32_t next[kMaxCodeLength + 2] = {};
    uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        code = (code + static_cast<uint32_t>(perLength[len - 1] * (len > 1))) << 1;
        next[len] = code;
        if (code + perLength[len] > (1u << len)) return false;
    }

    const int root = rootBits_;
    // Sizes of the sub-tables: the longest code under each root prefix decides.
    std::vector<uint8_t> subBits(size_t{1} << root, 0);
    uint32_t probe[kMaxCodeLength + 2];
    std::copy(next, next + kMaxCodeLength + 2, probe);
    for (int s = 0; s < count; ++s) {
        const int len = lengths[s];
        if (len <= root) {
            if (len) ++probe[len];
            continue;
        }
        const uint32_t c = probe[len]++;
        uint8_t& b = subBits[c >> (len - root)];
        b = std::max<uint8_t>(b, static_cast<uint8_t>(len - root));
    }
    size_t size = size_t{1} << root;
    std::vector<uint32_t> offset(size_t{1} << root, 0);
    for (size_t p = 0; p < subBits.size(); ++p)
        if (subBits[p]) {
            offset[p] = static_cast<uint32_t>(size);
            size += size_t{1} << subBits[p];
        }

    table_.assign(size, kInvalid);
    for (size_t p = 0; p < subBits.size(); ++p)
        if (subBits[p]) table_[p] = (offset[p] << 16) | kLink | subBits[p];

    for (int s = 0; s < count; ++s) {
        const int len = lengths[s];
        if (len == 0) continue;
        const uint32_t c = next[len]++;
        const uint32_t entry = (static_cast<uint32_t>(s) << 16) | static_cast<uint32_t>(len);
        if (len <= root) {
            const uint32_t first = c << (root - len), n = 1u << (root - len);
            std::fill(table_.begin() + first, table_.begin() + first + n, entry);
        } else {
            const uint32_t prefix = c >> (len - root);
            const int sub = subBits[prefix];
            const uint32_t low = c & ((1u << (len - root)) - 1);
            const uint32_t first = offset[prefix] + (low << (sub - (len - root))), n = 1u << (sub - (len - root));
            // Inside a sub-table the entry's length counts from the start of the code, so that
            // one Skip() consumes root and sub-table bits together.
            std::fill(table_.begin() + first, table_.begin() + first + n, entry);
        }
    }
    return true;
}

void HuffmanDecoder::BuildSingle(int symbol) {
    table_.assign(size_t{1} << rootBits_, static_cast<uint32_t>(symbol) << 16);
}

}  // namespace kagiroku
