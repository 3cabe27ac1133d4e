// Writing a block: code count, pre-tree, literal/length table, position table, then the codes.
#include "lha/BlockEncoder.h"

#include <algorithm>
#include <cstring>

#include "lha/HuffmanEncoder.h"

namespace kagiroku {
namespace {

constexpr int kPreTreeCountBits = 5;
constexpr int kLiteralCountBits = 9;

// Drops trailing zero lengths, so a table is sent only up to its last used symbol; an all-zero
// table gives 0.
int TrimmedCount(const uint8_t* lengths, int n) {
    while (n > 0 && lengths[n - 1] == 0)
        --n;
    return n;
}

// Visits the literal/length table as pre-tree symbols: a length k as k + 2, runs of zeros as
// symbols 0 (one zero), 1 (3-18 zeros, 4 extra bits) and 2 (20 and more, 9 extra bits).
template <typename Emit>
void ForEachPreTreeSymbol(const uint8_t* lengths, int n, Emit emit) {
    // A run of 19 zeros cannot take symbol 1, which stops at 18, or symbol 2, which starts at 20,
    // so it goes out as one single zero plus symbol 1 with extra 15 (18 zeros).
    for (int i = 0; i < n;) {
        const int k = lengths[i++];
        if (k != 0) {
            emit(k + 2, 0, 0);
            continue;
        }
        int run = 1;
        while (i < n && lengths[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            for (int r = 0; r < run; ++r)
                emit(0, 0, 0);
        } else if (run <= 18) {
            emit(1, 4, run - 3);
        } else if (run == 19) {
            emit(0, 0, 0);
            emit(1, 4, 15);
        } else {
            emit(2, 9, run - 20);
        }
    }
}

}  // namespace

// The code and position buffers are sized to the smaller of the requested count and kMaxCodes.
BlockEncoder::BlockEncoder(const LhaMethod& method, BitWriter& out, size_t codesPerBlock)
    : method_(method), out_(out), limit_(std::min(codesPerBlock, kMaxCodes)), codes_(limit_), positions_(limit_) {}

void BlockEncoder::WriteSmallTable(const uint8_t* lengths, int symbols, int countBits, int gapAfter) {
    const int n = TrimmedCount(lengths, symbols);
    out_.Put(countBits, static_cast<uint32_t>(n));
    for (int i = 0; i < n;) {
        const int k = lengths[i++];
        // A length up to 6 takes 3 bits; a longer one is k - 3 bits of unary. For example, k = 9
        // puts 6 bits holding 62, which is 111110.
        if (k <= 6)
            out_.Put(3, static_cast<uint32_t>(k));
        else
            out_.Put(k - 3, (1u << (k - 3)) - 2);  // 111, then k-7 ones, then a zero
        // After the symbol at gapAfter, a 2-bit count says how many of the zero lengths up to
        // index 5 are skipped. A gapAfter of -1 never matches, so the position table has no gap.
        if (i == gapAfter) {
            int zeros = 0;
            while (i < 6 && lengths[i] == 0) {
                ++i;
                ++zeros;
            }
            out_.Put(2, static_cast<uint32_t>(zeros));
        }
    }
}

void BlockEncoder::WritePreTreeAndLiteralTable() {
    // With under two codes, a count of 0 is followed by the single symbol. The lengths and codes
    // are then zeroed, so WriteCodes writes no bits for each literal. If all frequencies are zero,
    // max_element picks symbol 0.
    if (BuildCodeLengths(literalFreq_, kLiteralCodes, kMaxCodeLength, literalLen_) < 2) {
        const int only = static_cast<int>(std::max_element(literalFreq_, literalFreq_ + kLiteralCodes) - literalFreq_);
        out_.Put(kPreTreeCountBits, 0);
        out_.Put(kPreTreeCountBits, 0);
        out_.Put(kLiteralCountBits, 0);
        out_.Put(kLiteralCountBits, static_cast<uint32_t>(only));
        std::memset(literalLen_, 0, sizeof literalLen_);
        std::memset(literalCode_, 0, sizeof literalCode_);
        return;
    }
    AssignCanonicalCodes(literalLen_, kLiteralCodes, literalCode_);
    const int n = TrimmedCount(literalLen_, kLiteralCodes);

    uint32_t treeFreq[kPreTreeCodes] = {};
    // The frequencies come from the same visitor that writes the symbols below, so the pre-tree
    // covers exactly the symbols emitted.
    ForEachPreTreeSymbol(literalLen_, n, [&](int s, int, int) { ++treeFreq[s]; });
    uint8_t treeLen[kPreTreeCodes];
    uint16_t treeCode[kPreTreeCodes];
    if (BuildCodeLengths(treeFreq, kPreTreeCodes, kMaxCodeLength, treeLen) < 2) {
        const int only = static_cast<int>(std::max_element(treeFreq, treeFreq + kPreTreeCodes) - treeFreq);
        out_.Put(kPreTreeCountBits, 0);
        out_.Put(kPreTreeCountBits, static_cast<uint32_t>(only));
    } else {
        WriteSmallTable(treeLen, kPreTreeCodes, kPreTreeCountBits, 3);
    }
    AssignCanonicalCodes(treeLen, kPreTreeCodes, treeCode);

    out_.Put(kLiteralCountBits, static_cast<uint32_t>(n));
    ForEachPreTreeSymbol(literalLen_, n, [&](int s, int extraBits, int extra) {
        out_.Put(treeLen[s], treeCode[s]);
        out_.Put(extraBits, static_cast<uint32_t>(extra));
    });
}

void BlockEncoder::WritePositionTable() {
    const int symbols = method_.positionCodes;
    // Uses the same single-symbol shortcut as the literal table, but the count and the symbol take
    // positionBits each.
    if (BuildCodeLengths(positionFreq_, symbols, kMaxCodeLength, positionLen_) < 2) {
        const int only = static_cast<int>(std::max_element(positionFreq_, positionFreq_ + symbols) - positionFreq_);
        out_.Put(method_.positionBits, 0);
        out_.Put(method_.positionBits, static_cast<uint32_t>(only));
        std::memset(positionLen_, 0, sizeof positionLen_);
        std::memset(positionCode_, 0, sizeof positionCode_);
        return;
    }
    AssignCanonicalCodes(positionLen_, symbols, positionCode_);
    WriteSmallTable(positionLen_, symbols, method_.positionBits, -1);
}

void BlockEncoder::WriteCodes() {
    for (size_t i = 0; i < count_; ++i) {
        const unsigned c = codes_[i];
        out_.Put(literalLen_[c], literalCode_[c]);
        // Codes below 256 are literals. Any other code is a match and is followed by its position.
        if (c < 256) continue;
        const unsigned p = positions_[i];
        const int j = PositionSymbol(p);
        out_.Put(positionLen_[j], positionCode_[j]);
        // The j - 1 bits below the position's top bit follow its symbol. For example, j = 4 with p
        // = 13 puts 3 bits holding 5.
        if (j > 1) out_.Put(j - 1, p - (1u << (j - 1)));
    }
}

// An empty block writes nothing. The tables must go out before WriteCodes, which uses the lengths
// and codes they build. Clearing the count and frequencies starts the next block fresh.
void BlockEncoder::Flush() {
    if (count_ == 0) return;
    out_.Put(16, static_cast<uint32_t>(count_));
    WritePreTreeAndLiteralTable();
    WritePositionTable();
    WriteCodes();
    count_ = 0;
    std::memset(literalFreq_, 0, sizeof literalFreq_);
    std::memset(positionFreq_, 0, sizeof positionFreq_);
}

}  // namespace kagiroku
