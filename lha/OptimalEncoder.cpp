// The cheapest-path compressor. Data is gathered a block at a time with every match the tree
// lists at each position; a block is then parsed backwards, each position taking the cheaper of a
// literal or any match length up to each listed match, at prices in 1/16 bit taken from the code
// lengths the block's previous parse would get. A block ends where the mix of literals and
// matches starts to differ from the block's so far, so that each block's codes fit its data.
#include "lha/OptimalEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lha/BitWriter.h"
#include "lha/BlockEncoder.h"
#include "lha/HuffmanEncoder.h"
#include "lha/TreeMatchFinder.h"

namespace kagiroku {
namespace {

constexpr uint32_t kBit = 16;  // prices in 1/16 bit
constexpr int kPositionSymbols = 17;
constexpr unsigned kChunk = 8192;  // positions between looks at the statistics
constexpr int kKinds = 12;         // kinds of code the statistics tell apart
// Blocks part where the mixes differ by more than this much of their total (in 1/64).
constexpr uint64_t kSplitDistance = 14;

constexpr unsigned LengthCode(unsigned length) { return length - kMinMatch + 256; }

int BitLength(uint32_t v) { return v == 0 ? 0 : 32 - __builtin_clz(v); }

// The prices of a table's symbols from their counts: the lengths a code for those counts would
// have; a symbol not counted costs one bit more than the longest code.
void PricesFromCounts(const uint32_t* counts, int n, uint32_t* prices) {
    uint8_t lengths[kLiteralCodes];
    const int used = BuildCodeLengths(counts, n, kMaxCodeLength, lengths);
    int longest = 0;
    for (int i = 0; i < n; ++i)
        longest = std::max<int>(longest, lengths[i]);
    for (int i = 0; i < n; ++i) {
        if (used < 2)
            prices[i] = counts[i] ? 1 * kBit : 8 * kBit;
        else
            prices[i] = (lengths[i] ? lengths[i] : longest + 1) * kBit;
    }
}

struct Prices {
    uint32_t code[kLiteralCodes];
    uint32_t position[kPositionSymbols];  // with the extra bits

    void FromCounts(const uint32_t* codeCounts, const uint32_t* positionCounts, int positionSymbols) {
        PricesFromCounts(codeCounts, kLiteralCodes, code);
        PricesFromCounts(positionCounts, positionSymbols, position);
        for (int j = 2; j < positionSymbols; ++j)
            position[j] += static_cast<uint32_t>(j - 1) * kBit;
    }
};

class OptimalParser {
public:
    OptimalParser(const LhaMethod& method, ByteSource& in, BlockEncoder& out, const OptimalTuning& tuning)
        : method_(method),
          tuning_(tuning),
          finder_(in, method.dictionaryBits, tuning.depth, tuning.nice),
          out_(out),
          room_(tuning.maxBlock + kMaxMatch + 1),
          matchStart_(room_ + 1),
          matches_(size_t{room_} * 8),
          cost_(room_ + 1),
          choice_(room_ + 1) {}

    EncodedMember Run() {
        const uint32_t dictionary = 1u << method_.dictionaryBits;
        bool more = finder_.Fill(start_);
        uint32_t pos = start_;
        for (;;) {
            if (more && finder_.End() - pos <= kMaxMatch) more = finder_.Fill(start_ - dictionary);
            if (pos == finder_.End()) break;
            if (gathered_ >= tuning_.maxBlock || used_ + kMaxMatch + 1 > matches_.size()) {
                EndBlock(gathered_);
                continue;
            }
            matchStart_[gathered_] = used_;
            const unsigned found = finder_.Matches(pos, matches_.data() + used_);
            const uint32_t last = found ? matches_[used_ + found - 1] : 0;
            used_ += found;
            Observe(pos, TreeMatchFinder::LengthOf(last), TreeMatchFinder::DistanceOf(last));
            ++gathered_;
            ++pos;
            // The rest of a long match is entered but not parsed: the match is taken whole.
            for (unsigned k = 1; k < TreeMatchFinder::LengthOf(last) && last >> 16 >= tuning_.nice; ++k) {
                if (more && finder_.End() - pos <= kMaxMatch) more = finder_.Fill(start_ - dictionary);
                matchStart_[gathered_++] = used_;
                finder_.Skip(pos++);
            }
            if (gathered_ - chunkStart_ >= kChunk) LookAtChunk();
        }
        if (gathered_ > 0) EndBlock(gathered_);
        return {finder_.Total(), finder_.Crc()};
    }

private:
    // The statistics: codes a greedy parse would take, by kind (literals by their top three bits,
    // matches by short or long, near or far).
    void Observe(uint32_t pos, unsigned longest, unsigned distance) {
        if (pos < coveredUntil_) return;
        int kind;
        if (longest >= kMinMatch) {
            kind = 8 + (longest >= 9 ? 1 : 0) + (distance > 1024 ? 2 : 0);
            coveredUntil_ = pos + longest;
        } else {
            kind = *finder_.At(pos) >> 5;
        }
        ++chunkKinds_[kind];
    }

    static uint32_t Total(const uint32_t* kinds) {
        uint32_t total = 0;
        for (int k = 0; k < kKinds; ++k)
            total += kinds[k];
        return total;
    }

    // Ends the block before the chunk just gathered when the chunk's mix differs from the block's.
    void LookAtChunk() {
        const uint64_t blockTotal = Total(blockKinds_), chunkTotal = Total(chunkKinds_);
        uint64_t distance = 0;
        for (int k = 0; k < kKinds; ++k) {
            const uint64_t a = chunkKinds_[k] * blockTotal, b = blockKinds_[k] * chunkTotal;
            distance += a > b ? a - b : b - a;
        }
        const bool differs =
            chunkStart_ >= tuning_.minBlock && distance * 64 > kSplitDistance * blockTotal * chunkTotal;
        if (differs) {
            std::copy_n(chunkKinds_, kKinds, blockKinds_);
            EndBlock(chunkStart_);
        } else {
            for (int k = 0; k < kKinds; ++k)
                blockKinds_[k] += chunkKinds_[k];
        }
        std::fill_n(chunkKinds_, kKinds, 0u);
        chunkStart_ = gathered_;
    }

    // Parses and writes the first n positions gathered; the rest begin the next block.
    void EndBlock(unsigned n) {
        matchStart_[n] = n == gathered_ ? used_ : matchStart_[n];
        if (!pricedBefore_) FirstPrices(n);
        for (int pass = 0; pass < tuning_.passes + (pricedBefore_ ? 0 : 1); ++pass) {
            Parse(n);
            Count(n);
            prices_.FromCounts(codeCounts_, positionCounts_, method_.positionCodes);
        }
        pricedBefore_ = true;
        Write(n);

        const uint32_t movedFrom = matchStart_[n];
        std::memmove(matches_.data(), matches_.data() + movedFrom, (used_ - movedFrom) * sizeof(uint32_t));
        for (unsigned i = n; i < gathered_; ++i)
            matchStart_[i - n] = matchStart_[i] - movedFrom;
        used_ -= movedFrom;
        gathered_ -= n;
        start_ += n;
        chunkStart_ = gathered_;
        if (gathered_ == 0) {
            std::fill_n(blockKinds_, kKinds, 0u);
            std::fill_n(chunkKinds_, kKinds, 0u);
        }
    }

    // Prices for the first block: literals by the bytes' own counts, lengths and positions by
    // a rough model of text (the parses that follow correct them).
    void FirstPrices(unsigned n) {
        uint32_t bytes[256] = {};
        const uint8_t* data = finder_.At(start_);
        for (unsigned i = 0; i < n; ++i)
            ++bytes[data[i]];
        PricesFromCounts(bytes, 256, prices_.code);
        for (unsigned length = kMinMatch; length <= kMaxMatch; ++length)
            prices_.code[LengthCode(length)] = (6 + static_cast<uint32_t>(BitLength(length - kMinMatch))) * kBit;
        for (int j = 0; j < method_.positionCodes; ++j)
            prices_.position[j] = (4 + static_cast<uint32_t>(j > 1 ? j - 1 : 0)) * kBit;
    }

    // The cheapest path from each position to the block's end, from the end backwards.
    void Parse(unsigned n) {
        const uint8_t* data = finder_.At(start_);
        cost_[n] = 0;
        for (unsigned i = n; i-- > 0;) {
            uint32_t best = prices_.code[data[i]] + cost_[i + 1];
            uint32_t choice = 0;
            unsigned from = kMinMatch;
            const unsigned reach = n - i;
            for (uint32_t m = matchStart_[i]; m < matchStart_[i + 1] && from <= reach; ++m) {
                const unsigned length = std::min(TreeMatchFinder::LengthOf(matches_[m]), reach);
                const uint32_t p = matches_[m] & 0xFFFF;
                // The cheapest length of this match's new ones, then its distance on top.
                const uint32_t* lengthPrice = prices_.code + LengthCode(0);
                const uint32_t* after = cost_.data() + i;
                uint32_t cheapest = ~0u;
                unsigned cheapestLength = 0;
                for (unsigned l = from; l <= length; ++l) {
                    const uint32_t c = lengthPrice[l] + after[l];
                    cheapestLength = c < cheapest ? l : cheapestLength;
                    cheapest = c < cheapest ? c : cheapest;
                }
                const uint32_t c = cheapest + prices_.position[BlockEncoder::PositionSymbol(p)];
                if (c < best) {
                    best = c;
                    choice = (cheapestLength << 16) | p;
                }
                from = length + 1;
            }
            cost_[i] = best;
            choice_[i] = choice;
        }
    }

    // Counts the codes on the path the parse chose.
    void Count(unsigned n) {
        std::fill(std::begin(codeCounts_), std::end(codeCounts_), 0u);
        std::fill(std::begin(positionCounts_), std::end(positionCounts_), 0u);
        const uint8_t* data = finder_.At(start_);
        codes_ = 0;
        for (unsigned i = 0; i < n; ++codes_) {
            const uint32_t c = choice_[i];
            if (c == 0) {
                ++codeCounts_[data[i++]];
                continue;
            }
            ++codeCounts_[LengthCode(c >> 16)];
            ++positionCounts_[BlockEncoder::PositionSymbol(c & 0xFFFF)];
            i += c >> 16;
        }
    }

    // Hands the path's codes to the block encoder, in as few blocks of even size as its count allows.
    void Write(unsigned n) {
        const size_t parts = (codes_ + BlockEncoder::kMaxCodes - 1) / BlockEncoder::kMaxCodes;
        const size_t perPart = (codes_ + parts - 1) / parts;
        const uint8_t* data = finder_.At(start_);
        size_t written = 0;
        for (unsigned i = 0; i < n;) {
            const uint32_t c = choice_[i];
            if (c == 0) {
                out_.Literal(data[i++]);
            } else {
                out_.Match(c >> 16, (c & 0xFFFF) + 1);
                i += c >> 16;
            }
            if (++written % perPart == 0) out_.Flush();
        }
        out_.Flush();
    }

    const LhaMethod& method_;
    const OptimalTuning& tuning_;
    TreeMatchFinder finder_;
    BlockEncoder& out_;
    const unsigned room_;
    std::vector<uint32_t> matchStart_;  // per position gathered: its first match in matches_
    std::vector<uint32_t> matches_;
    std::vector<uint32_t> cost_;    // cost_[i]: the cheapest path from position i to the block's end
    std::vector<uint32_t> choice_;  // at position i: (length << 16) | (distance - 1), or 0 for a literal
    uint32_t start_ = TreeMatchFinder::kFirstPosition;  // the block's first position
    unsigned gathered_ = 0, chunkStart_ = 0;
    uint32_t used_ = 0;
    uint32_t coveredUntil_ = 0;
    uint32_t blockKinds_[kKinds] = {}, chunkKinds_[kKinds] = {};
    Prices prices_;
    bool pricedBefore_ = false;
    uint32_t codeCounts_[kLiteralCodes] = {}, positionCounts_[kPositionSymbols] = {};
    size_t codes_ = 0;
};

}  // namespace

EncodedMember EncodeOptimal(const LhaMethod& method, ByteSource& in, ByteSink& out, const OptimalTuning& tuning) {
    BitWriter bits(out);
    BlockEncoder blocks(method, bits, BlockEncoder::kMaxCodes);
    const EncodedMember result = OptimalParser(method, in, blocks, tuning).Run();
    blocks.Flush();
    bits.Finish();
    return result;
}

}  // namespace kagiroku
