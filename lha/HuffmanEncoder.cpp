// Minimum-redundancy code lengths (in-place, over symbols sorted by frequency) and the
// adjustment that caps them at the format's 16 bits.
#include "lha/HuffmanEncoder.h"

#include <algorithm>
#include <vector>

namespace kagiroku {
namespace {

// Turns ascending weights w[0..n) into code lengths, in place: w[i] becomes the length of the
// i-th lightest symbol. Internal nodes reuse the array as parent links, then as depths.
void MinimumRedundancyLengths(std::vector<uint32_t>& w) {
    const int n = static_cast<int>(w.size());
    int root = 0, leaf = 2;
    w[0] += w[1];
    for (int next = 1; next < n - 1; ++next) {
        if (leaf >= n || w[root] < w[leaf]) {
            w[next] = w[root];
            w[root++] = static_cast<uint32_t>(next);
        } else {
            w[next] = w[leaf++];
        }
        if (leaf >= n || (root < next && w[root] < w[leaf])) {
            w[next] += w[root];
            w[root++] = static_cast<uint32_t>(next);
        } else {
            w[next] += w[leaf++];
        }
    }
    w[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next)
        w[next] = w[w[next]] + 1;
    int available = 1, used = 0, depth = 0, next = n - 1;
    root = n - 2;
    while (available > 0) {
        while (root >= 0 && static_cast<int>(w[root]) == depth) {
            ++used;
            --root;
        }
        while (available > used) {
            w[next--] = static_cast<uint32_t>(depth);
            --available;
        }
        available = 2 * used;
        ++depth;
        used = 0;
    }
}

// Moves codes longer than maxLength up to it, then lengthens shorter codes until the
// Kraft sum is exactly one again.
void LimitLengths(std::vector<int>& perLength, int maxLength) {
    for (size_t len = maxLength + 1; len < perLength.size(); ++len) {
        perLength[maxLength] += perLength[len];
        perLength[len] = 0;
    }
    uint64_t total = 0;
    for (int len = 1; len <= maxLength; ++len)
        total += static_cast<uint64_t>(perLength[len]) << (maxLength - len);
    while (total > (uint64_t{1} << maxLength)) {
        --perLength[maxLength];
        for (int len = maxLength - 1; len > 0; --len) {
            if (perLength[len]) {
                --perLength[len];
                perLength[len + 1] += 2;
                break;
            }
        }
        --total;
    }
}

}  // namespace

int BuildCodeLengths(const uint32_t* freqs, int count, int maxLength, uint8_t* lengths) {
    std::vector<int> symbols;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (freqs[s]) symbols.push_back(s);
    }
    const int used = static_cast<int>(symbols.size());
    if (used < 2) return used;
    std::stable_sort(symbols.begin(), symbols.end(), [&](int a, int b) { return freqs[a] < freqs[b]; });
    std::vector<uint32_t> w(used);
    for (int i = 0; i < used; ++i)
        w[i] = freqs[symbols[i]];
    MinimumRedundancyLengths(w);

    std::vector<int> perLength(std::max<int>(maxLength, static_cast<int>(w[0])) + 1, 0);
    for (uint32_t len : w)
        ++perLength[len];
    LimitLengths(perLength, maxLength);
    // The lightest symbols take the longest codes.
    int i = 0;
    for (int len = maxLength; len > 0; --len)
        for (int k = 0; k < perLength[len]; ++k)
            lengths[symbols[i++]] = static_cast<uint8_t>(len);
    return used;
}

void AssignCanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes) {
    int perLength[17] = {};
    for (int s = 0; s < count; ++s)
        ++perLength[lengths[s]];
    uint32_t next[18] = {};
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        code = (code + static_cast<uint32_t>(len > 1 ? perLength[len - 1] : 0)) << 1;
        next[len] = code;
    }
    for (int s = 0; s < count; ++s)
        codes[s] = lengths[s] ? static_cast<uint16_t>(next[lengths[s]]++) : 0;
}

}  // namespace kagiroku
