// The cheapest-path compressor. Data is gathered a block at a time with every match the tree
// lists at each position; a block is then parsed backwards, each position taking the cheaper of a
// literal or any match length up to each listed match, at prices in 1/16 bit taken from code
// lengths. The first parse, priced by the codes written last, shows where the statistics change:
// the block is cut where separate codes for the parts would cost less than one code for all, and
// each part is parsed again at the prices of its own codes.
#include "lha/OptimalEncoder.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lha/BitWriter.h"
#include "lha/BlockEncoder.h"
#include "lha/HuffmanEncoder.h"
#include "lha/TreeMatchFinder.h"

namespace kagiroku {
namespace {

constexpr uint32_t kBit = 16;  // prices in 1/16 bit
constexpr int kPositionSymbols = 17;
constexpr int kSymbols = kLiteralCodes + kPositionSymbols;  // a row of counts: codes, then positions
constexpr unsigned kChunk = 4096;                           // positions: the block is cut only between chunks
constexpr int kLogBits = 16;                                // the split's estimates are in 1/65536 bit
constexpr int64_t kTableBits = 5;                           // what a used symbol adds to the tables, about

// log2(1 + m/256) in 1/65536 bit for m = 0..255, by repeated squaring in fixed point, so that
// every build estimates alike.
struct MantissaLog2 {
    uint32_t value[256] = {};
    constexpr MantissaLog2() {
        for (uint32_t m = 0; m < 256; ++m) {
            uint64_t y = uint64_t{256 + m} << 22;  // (1 + m/256) with 30 fraction bits
            uint32_t bits = 0;
            for (int k = 0; k < kLogBits; ++k) {
                y = (y * y) >> 30;
                bits <<= 1;
                if (y >= uint64_t{2} << 30) {
                    y >>= 1;
                    bits |= 1;
                }
            }
            value[m] = bits;
        }
    }
};
constexpr MantissaLog2 kMantissaLog2;

// log2(x) in 1/65536 bit, for x >= 1, from the leading one and the eight bits after it.
int64_t Log2(uint32_t x) {
    const int top = 31 - __builtin_clz(x);
    const uint32_t m = top >= 8 ? (x >> (top - 8)) & 255 : (x << (8 - top)) & 255;
    return (int64_t{top} << kLogBits) + kMantissaLog2.value[m];
}

constexpr unsigned LengthCode(unsigned length) { return length - kMinMatch + 256; }

// The least of price[l] + after[l] for l in [from, last], and the first l that gives it. Both
// arrays must be readable three entries past last. Four lengths at a time where the processor
// can: a match's run of new lengths is most of a parse's work.
uint32_t Cheapest(const uint32_t* price, const uint32_t* after, unsigned from, unsigned last, unsigned* at) {
#if defined(__SSE2__)
    // Prices stay below 2^31, so the signed compares order them; a lane past last is made
    // INT_MAX, which no price reaches. Each lane keeps its first least; ties between lanes go
    // to the shorter length, as one pass in order would.
    const auto select = [](__m128i take, __m128i a, __m128i b) {
        return _mm_or_si128(_mm_and_si128(take, a), _mm_andnot_si128(take, b));
    };
    const __m128i end = _mm_set1_epi32(static_cast<int>(last));
    __m128i length = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(from)), _mm_setr_epi32(0, 1, 2, 3));
    __m128i least = _mm_set1_epi32(INT_MAX), leastLength = _mm_setzero_si128();
    for (unsigned l = from; l <= last; l += 4) {
        __m128i c = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(price + l)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + l)));
        c = _mm_or_si128(c, _mm_srli_epi32(_mm_cmpgt_epi32(length, end), 1));
        const __m128i less = _mm_cmplt_epi32(c, least);
        least = select(less, c, least);
        leastLength = select(less, length, leastLength);
        length = _mm_add_epi32(length, _mm_set1_epi32(4));
    }
    for (int half = 0; half < 2; ++half) {
        const __m128i otherLeast = half == 0 ? _mm_shuffle_epi32(least, 0x4E) : _mm_shuffle_epi32(least, 0xB1);
        const __m128i otherLength =
            half == 0 ? _mm_shuffle_epi32(leastLength, 0x4E) : _mm_shuffle_epi32(leastLength, 0xB1);
        const __m128i take =
            _mm_or_si128(_mm_cmplt_epi32(otherLeast, least),
                         _mm_and_si128(_mm_cmpeq_epi32(otherLeast, least), _mm_cmplt_epi32(otherLength, leastLength)));
        least = select(take, otherLeast, least);
        leastLength = select(take, otherLength, leastLength);
    }
    *at = static_cast<unsigned>(_mm_cvtsi128_si32(leastLength));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(least));
#else
    uint32_t least = ~0u;
    for (unsigned l = from; l <= last; ++l) {
        const uint32_t c = price[l] + after[l];
        *at = c < least ? l : *at;
        least = c < least ? c : least;
    }
    return least;
#endif
}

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
    uint32_t code[kLiteralCodes + 3] = {};  // and three past the longest length, for Cheapest
    uint32_t position[kPositionSymbols];    // with the extra bits

    void FromCounts(const uint32_t* codeCounts, const uint32_t* positionCounts, int positionSymbols) {
        PricesFromCounts(codeCounts, kLiteralCodes, code);
        PricesFromCounts(positionCounts, positionSymbols, position);
        for (int j = 2; j < positionSymbols; ++j)
            position[j] += static_cast<uint32_t>(j - 1) * kBit;
    }
};

// What the gathering hands the parse: a block's bytes (its own copy, since the finder's buffer
// moves on while the block is parsed) and the matches listed at each of its positions.
struct GatheredBlock {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> matchStart;  // per position gathered: its first match in matches
    std::vector<uint32_t> matches;
    unsigned gathered = 0;
    uint32_t used = 0;
};

class OptimalParser {
public:
    OptimalParser(const LhaMethod& method, ByteSource& in, BlockEncoder& out, const OptimalTuning& tuning)
        : method_(method),
          tuning_(tuning),
          finder_(in, method.dictionaryBits, tuning.depth, tuning.nice, tuning.skipNice),
          out_(out),
          maxBlock_(std::min<unsigned>(tuning.maxBlock, TreeMatchFinder::kBlockRoom)),
          room_(maxBlock_ + kMaxMatch + 1),
          cost_(room_ + 4),
          choice_(room_ + 1),
          chunkCounts_((size_t{room_} / kChunk + 2) * kSymbols) {}

    ~OptimalParser() { StopParsing(true); }

    // Gathers on the caller's thread (the reading, and so the progress calls, stay there) and,
    // once the data runs past one block, parses and writes on a thread of its own, a block behind.
    EncodedMember Run() {
        const uint32_t dictionary = 1u << method_.dictionaryBits;
        GatheredBlock* block = Fresh(0);
        bool more = finder_.Fill(start_);
        uint32_t pos = start_;
        for (;;) {
            if (more && finder_.End() - pos <= kMaxMatch) more = finder_.Fill(start_ - dictionary);
            if (pos == finder_.End()) break;
            if (block->gathered >= maxBlock_ || block->used + kMaxMatch + 1 > block->matches.size()) {
                block = Hand(block, pos);
                if (block == nullptr) break;
                continue;
            }
            block->matchStart[block->gathered] = block->used;
            const unsigned found = finder_.Matches(pos, block->matches.data() + block->used);
            const unsigned longest = found ? TreeMatchFinder::LengthOf(block->matches[block->used + found - 1]) : 0;
            block->used += found;
            ++block->gathered;
            ++pos;
            // The rest of a long match is entered but not parsed: the match is taken whole.
            for (unsigned k = 1; k < longest && longest >= tuning_.nice; ++k) {
                if (more && finder_.End() - pos <= kMaxMatch) more = finder_.Fill(start_ - dictionary);
                block->matchStart[block->gathered++] = block->used;
                finder_.Skip(pos++);
            }
        }
        if (block != nullptr && block->gathered > 0) {
            Seal(*block, pos);
            if (parser_.joinable())
                Post();
            else
                EndBlock(*block);
        }
        StopParsing();
        if (failure_) std::rethrow_exception(failure_);
        return {finder_.Total(), finder_.Crc()};
    }

private:
    GatheredBlock* Fresh(int k) {
        GatheredBlock& b = blocks_[k];
        if (b.matchStart.empty()) {
            b.bytes.resize(room_);
            b.matchStart.resize(room_ + 1);
            b.matches.resize(size_t{room_} * 3);
        }
        b.gathered = 0;
        b.used = 0;
        return &b;
    }

    // Copies the block's bytes out of the finder's buffer, which ends at pos.
    void Seal(GatheredBlock& b, uint32_t pos) {
        std::memcpy(b.bytes.data(), finder_.At(pos - b.gathered), b.gathered);
        b.matchStart[b.gathered] = b.used;
        start_ = pos;
    }

    // Passes a full block on and returns the one to gather into next, or null when the parse has
    // failed. Without a thread (none could start, or one was not wanted) it parses it here.
    GatheredBlock* Hand(GatheredBlock* block, uint32_t pos) {
        Seal(*block, pos);
        if (!parser_.joinable() && tuning_.twoThreads && !triedThread_) {
            triedThread_ = true;
            try {
                parser_ = std::thread([this] { ParseHanded(); });
            } catch (const std::system_error&) {}
        }
        if (!parser_.joinable()) {
            EndBlock(*block);
            return Fresh(0);
        }
        Post();
        // The other block is free once the parse has finished the one before this.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return parsed_ + 1 >= handed_ || failure_; });
        if (failure_) return nullptr;
        return Fresh(handed_ % 2);
    }

    // Passes blocks_[handed_ % 2] to the parse thread.
    void Post() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++handed_;
        }
        changed_.notify_all();
    }

    // The parse thread: each block handed, in order, until told that no more will come.
    void ParseHanded() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return parsed_ < handed_ || ended_; });
                if (parsed_ == handed_ || abandoned_) return;
            }
            try {
                EndBlock(blocks_[parsed_ % 2]);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex_);
                failure_ = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                ++parsed_;
                if (failure_) ended_ = true;
            }
            changed_.notify_all();
            if (failure_) return;
        }
    }

    // Lets the parse thread finish the blocks handed to it and waits for it; once abandoned (an
    // error on this thread), it stops after the block it is parsing.
    void StopParsing(bool abandon = false) {
        if (!parser_.joinable()) return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            abandoned_ = abandon;
        }
        changed_.notify_all();
        parser_.join();
    }

    // Parses and writes every position of the block.
    void EndBlock(const GatheredBlock& block) {
        const unsigned n = block.gathered;
        data_ = block.bytes.data();
        matchStart_ = block.matchStart.data();
        matches_ = block.matches.data();
        if (!pricedBefore_) {
            FirstPrices(n);
            Parse(0, n);
            CountChunks(n);
            PricesOf(0, ChunksOf(n));
        }
        Parse(0, n);
        CountChunks(n);
        parts_.clear();
        Split(0, ChunksOf(n));
        // A part begins where the path written before it leaves off, which with one pass may be
        // inside it.
        unsigned at = 0, firstChunk = 0;
        for (const unsigned endChunk : parts_) {
            const unsigned end = std::min(endChunk * kChunk, n);
            if (at < end) {
                for (int pass = 1; pass < tuning_.passes; ++pass) {
                    if (pass == 1)
                        PricesOf(firstChunk, endChunk);
                    else
                        prices_.FromCounts(codeCounts_, positionCounts_, method_.positionCodes);
                    Parse(at, end);
                    if (pass + 1 < tuning_.passes) Count(at, end);
                }
                Count(at, end);
                at = Write(at, end);
            }
            firstChunk = endChunk;
        }
        // The next block is first parsed at the prices of the codes written last.
        prices_.FromCounts(codeCounts_, positionCounts_, method_.positionCodes);
        pricedBefore_ = true;
    }

    static unsigned ChunksOf(unsigned n) { return (n + kChunk - 1) / kChunk; }

    // Counts the codes on the parsed path by the chunk they start in, as running totals: row c
    // holds the counts of chunks 0 to c-1.
    void CountChunks(unsigned n) {
        const unsigned chunks = ChunksOf(n);
        std::fill_n(chunkCounts_.begin(), size_t{chunks + 1} * kSymbols, 0u);
        const uint8_t* data = data_;
        for (unsigned i = 0; i < n;) {
            uint32_t* row = &chunkCounts_[size_t{i / kChunk + 1} * kSymbols];
            const uint32_t c = choice_[i];
            if (c == 0) {
                ++row[data[i++]];
                continue;
            }
            ++row[LengthCode(c >> 16)];
            ++row[kLiteralCodes + BlockEncoder::PositionSymbol(c & 0xFFFF)];
            i += c >> 16;
        }
        for (unsigned c = 1; c <= chunks; ++c) {
            uint32_t* row = &chunkCounts_[size_t{c} * kSymbols];
            const uint32_t* before = row - kSymbols;
            for (int s = 0; s < kSymbols; ++s)
                row[s] += before[s];
        }
    }

    // The counts of chunks [a, b) into codeCounts_ and positionCounts_.
    void CountsOf(unsigned a, unsigned b) {
        const uint32_t* from = &chunkCounts_[size_t{a} * kSymbols];
        const uint32_t* to = &chunkCounts_[size_t{b} * kSymbols];
        for (int s = 0; s < kLiteralCodes; ++s)
            codeCounts_[s] = to[s] - from[s];
        for (int s = 0; s < kPositionSymbols; ++s)
            positionCounts_[s] = to[kLiteralCodes + s] - from[kLiteralCodes + s];
    }

    void PricesOf(unsigned a, unsigned b) {
        CountsOf(a, b);
        prices_.FromCounts(codeCounts_, positionCounts_, method_.positionCodes);
    }

    // About how many bits chunks [a, b) take as one block (in 1/65536 bit): each table's codes at
    // their entropy, and the tables themselves.
    int64_t BitsOf(unsigned a, unsigned b) const {
        const uint32_t* from = &chunkCounts_[size_t{a} * kSymbols];
        const uint32_t* to = &chunkCounts_[size_t{b} * kSymbols];
        int64_t bits = 0;
        for (const auto& [first, last] : {std::pair{0, kLiteralCodes}, std::pair{kLiteralCodes, kSymbols}}) {
            uint32_t total = 0, used = 0;
            int64_t sum = 0;
            for (int s = first; s < last; ++s) {
                const uint32_t c = to[s] - from[s];
                if (c == 0) continue;
                total += c;
                ++used;
                sum += c * Log2(c);
            }
            if (total > 0) bits += total * Log2(total) - sum + (int64_t{used} * kTableBits << kLogBits);
        }
        return bits;
    }

    // Cuts chunks [a, b) where two blocks cost less than one, recursively; parts_ gets the ends.
    void Split(unsigned a, unsigned b) {
        const unsigned least = std::max(1u, (tuning_.minBlock + kChunk - 1) / kChunk);
        int64_t best = BitsOf(a, b);
        unsigned cut = 0;
        for (unsigned k = a + least; k + least <= b; ++k) {
            const int64_t bits = BitsOf(a, k) + BitsOf(k, b);
            if (bits < best) {
                best = bits;
                cut = k;
            }
        }
        if (cut == 0) {
            parts_.push_back(b);
            return;
        }
        Split(a, cut);
        Split(cut, b);
    }

    // Prices for the first block: literals by the bytes' own counts, lengths and positions by
    // a rough model of text (the parses that follow correct them).
    void FirstPrices(unsigned n) {
        uint32_t bytes[256] = {};
        const uint8_t* data = data_;
        for (unsigned i = 0; i < n; ++i)
            ++bytes[data[i]];
        PricesFromCounts(bytes, 256, prices_.code);
        for (unsigned length = kMinMatch; length <= kMaxMatch; ++length)
            prices_.code[LengthCode(length)] = (6 + static_cast<uint32_t>(BitLength(length - kMinMatch))) * kBit;
        for (int j = 0; j < method_.positionCodes; ++j)
            prices_.position[j] = (4 + static_cast<uint32_t>(j > 1 ? j - 1 : 0)) * kBit;
    }

    // The cheapest path from each position in [a, b) to b, from b backwards.
    void Parse(unsigned a, unsigned b) {
        const uint8_t* data = data_;
        cost_[b] = 0;
        for (unsigned i = b; i-- > a;) {
            uint32_t best = prices_.code[data[i]] + cost_[i + 1];
            uint32_t choice = 0;
            unsigned from = kMinMatch;
            const unsigned reach = b - i;
            for (uint32_t m = matchStart_[i]; m < matchStart_[i + 1] && from <= reach; ++m) {
                const unsigned length = std::min(TreeMatchFinder::LengthOf(matches_[m]), reach);
                const uint32_t p = matches_[m] & 0xFFFF;
                // The cheapest length of this match's new ones, then its distance on top.
                const uint32_t* lengthPrice = prices_.code + LengthCode(0);
                const uint32_t* after = cost_.data() + i;
                unsigned cheapestLength = 0;
                const uint32_t cheapest = Cheapest(lengthPrice, after, from, length, &cheapestLength);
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

    // Counts the codes on the path from a to b.
    void Count(unsigned a, unsigned b) {
        std::fill(std::begin(codeCounts_), std::end(codeCounts_), 0u);
        std::fill(std::begin(positionCounts_), std::end(positionCounts_), 0u);
        const uint8_t* data = data_;
        codes_ = 0;
        for (unsigned i = a; i < b; ++codes_) {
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

    // Hands the codes of the path from a to b to the block encoder, in as few blocks of even size
    // as their count allows. Returns where the path leaves off: b, or past it inside a match.
    unsigned Write(unsigned a, unsigned b) {
        const size_t parts = (codes_ + BlockEncoder::kMaxCodes - 1) / BlockEncoder::kMaxCodes;
        const size_t perPart = (codes_ + parts - 1) / parts;
        const uint8_t* data = data_;
        size_t written = 0;
        unsigned i = a;
        while (i < b) {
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
        return i;
    }

    const LhaMethod& method_;
    const OptimalTuning& tuning_;
    TreeMatchFinder finder_;
    BlockEncoder& out_;
    const unsigned maxBlock_, room_;
    std::vector<uint32_t> cost_;    // cost_[i]: the cheapest path from position i to the block's end
    std::vector<uint32_t> choice_;  // at position i: (length << 16) | (distance - 1), or 0 for a literal
    uint32_t start_ = TreeMatchFinder::kFirstPosition;  // the first position of the block being gathered

    // Shared by the two stages: a block is gathered into one while the other is parsed.
    GatheredBlock blocks_[2];
    std::thread parser_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t handed_ = 0, parsed_ = 0;  // blocks passed to the parse thread, and parsed by it
    bool ended_ = false;                // no more blocks come
    bool abandoned_ = false;            // nor are those handed wanted
    bool triedThread_ = false;
    std::exception_ptr failure_;  // what stopped the parse

    // The parse stage's own: the block being parsed, and the prices carried from block to block.
    const uint8_t* data_ = nullptr;
    const uint32_t* matchStart_ = nullptr;
    const uint32_t* matches_ = nullptr;
    std::vector<uint32_t> chunkCounts_;  // running counts of codes by chunk (see CountChunks)
    std::vector<unsigned> parts_;        // the ends of the block's parts, in chunks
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
