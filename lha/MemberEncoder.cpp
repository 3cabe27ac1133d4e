// The -lh5- compressor: lazy matching weighed in bits. Each match found is compared with the
// matches one and two bytes later, and with ending one byte sooner, at prices taken from the
// symbol statistics so far; the chosen codes go to the block encoder.
#include "lha/MemberEncoder.h"

#include <algorithm>
#include <vector>

#include "lha/BlockEncoder.h"
#include "lha/MatchFinder.h"
#include "lha/OptimalEncoder.h"
#include "lha/Methods.h"

namespace kagiroku {
namespace {

constexpr int kPriceScale = 16;  // prices in 1/16 bit
constexpr uint32_t kCodesPerPriceUpdate = 2048;
// The price per byte assumed for data beyond the shorter of two alternatives (4 bits).
constexpr uint32_t kFillPrice = 4 * kPriceScale;

// Symbol prices in 1/16 bit, from decaying counts of the symbols chosen so far.
class PriceModel {
public:
    PriceModel() {
        std::fill(std::begin(literalCount_), std::end(literalCount_), 1u);
        std::fill(std::begin(positionCount_), std::end(positionCount_), 1u);
        Update();
    }

    void CountLiteral(unsigned code) { literalCount_[code] += 2; }
    void CountPosition(int symbol) { positionCount_[symbol] += 2; }

    // Recomputes the prices and halves the counts, so recent data weighs most.
    void Update() {
        Recompute(literalCount_, kLiteralCodes, literalPrice_);
        Recompute(positionCount_, kPositionSymbols, positionPrice_);
    }

    uint32_t Literal(uint8_t byte) const { return literalPrice_[byte]; }
    uint32_t Length(unsigned length) const { return literalPrice_[length - kMinMatch + 256]; }
    uint32_t Distance(unsigned distance) const {
        const int j = BlockEncoder::PositionSymbol(distance - 1);
        return positionPrice_[j] + static_cast<uint32_t>(j > 1 ? (j - 1) * kPriceScale : 0);
    }

private:
    static constexpr int kPositionSymbols = kMethodLh5.positionCodes;

    // log2(x) in 1/16 bit, in integers so that every build prices alike.
    static uint32_t Log2(uint32_t x) {
        static constexpr uint8_t kFraction[16] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15};
        const int top = 31 - __builtin_clz(x);
        const uint32_t next4 = top >= 4 ? (x >> (top - 4)) & 15 : (x << (4 - top)) & 15;
        return static_cast<uint32_t>(top) * kPriceScale + kFraction[next4];
    }

    static void Recompute(uint32_t* counts, int n, uint32_t* prices) {
        uint32_t total = 0;
        for (int i = 0; i < n; ++i)
            total += counts[i];
        const uint32_t logTotal = Log2(total);
        for (int i = 0; i < n; ++i) {
            prices[i] = logTotal - Log2(counts[i]);
            counts[i] = (counts[i] >> 1) | 1;
        }
    }

    uint32_t literalCount_[kLiteralCodes];
    uint32_t positionCount_[kPositionSymbols];
    uint32_t literalPrice_[kLiteralCodes];
    uint32_t positionPrice_[kPositionSymbols];
};

class LazyParser {
public:
    LazyParser(MatchFinder& finder, BlockEncoder& out, const MatchTuning& tuning)
        : finder_(finder), out_(out), tuning_(tuning) {}

    EncodedMember Run() {
        bool more = true;
        while (more) {
            more = finder_.Fill(cur_ - MatchFinder::kDictionary - 1);
            // Short of the end, the positions looked at must have a whole match of data after them.
            const uint32_t reserve = more ? 2 * kMaxMatch + kLookAhead : 0;
            while (finder_.End() - cur_ > reserve)
                Step();
        }
        return {finder_.Total(), finder_.Crc()};
    }

private:
    static constexpr int kLookAhead = 2;

    using Match = MatchCandidate;

    Match Find(uint32_t pos, int chain) {
        finder_.InsertUpTo(pos);
        return finder_.LongestMatch(pos, chain, static_cast<unsigned>(tuning_.niceLength));
    }

    uint32_t Literals(uint32_t from, unsigned n) const {
        uint32_t total = 0;
        for (unsigned i = 0; i < n; ++i)
            total += prices_.Literal(*finder_.At(from + i));
        return total;
    }

    uint32_t Price(const Match& m) const { return prices_.Length(m.length) + prices_.Distance(m.distance); }

    // One token, or a few literals and a token: the match at cur_ unless a match that starts a
    // byte or two later costs less for the same stretch (what lies beyond the shorter one counted
    // at the average price per byte).
    void Step() {
        Match best = Find(cur_, tuning_.maxChain);
        if (best.length == 0 || Price(best) >= Literals(cur_, best.length)) {
            Choose(1, 0);
            return;
        }
        for (int step = 1; step <= kLookAhead && best.length < static_cast<unsigned>(tuning_.lazyLength);) {
            const int chain =
                best.length >= static_cast<unsigned>(tuning_.goodLength) ? tuning_.maxChain / 4 : tuning_.maxChain;
            const Match later = Find(cur_ + step, chain);
            const uint32_t bestEnd = cur_ + best.length, laterEnd = cur_ + step + later.length;
            const uint32_t costNow = Price(best) + (laterEnd > bestEnd ? (laterEnd - bestEnd) * kFillPrice : 0);
            const uint32_t costLater = later.length == 0
                                           ? ~0u
                                           : Literals(cur_, step) + Price(later) +
                                                 (bestEnd > laterEnd ? (bestEnd - laterEnd) * kFillPrice : 0);
            if (costLater < costNow) {
                for (int k = 0; k < step; ++k)
                    Choose(1, 0);
                best = later;
                step = 1;
            } else {
                ++step;
            }
        }
        if (best.length > kMinMatch && best.length < static_cast<unsigned>(tuning_.lazyLength)) best = Shortened(best);
        Choose(best.length, best.distance);
    }

    // Ending a match one byte sooner may let the next one start earlier and reach further.
    Match Shortened(const Match& best) {
        const uint32_t end = cur_ + best.length;
        const Match early = Find(end - 1, tuning_.maxChain / 2);
        if (early.length <= kMinMatch) return best;
        const Match next = Find(end, tuning_.maxChain / 2);
        const uint32_t earlyEnd = end - 1 + early.length, nextEnd = end + next.length;
        const uint32_t keep = Price(best) + (next.length ? Price(next) : Literals(end, 1)) +
                              (earlyEnd > nextEnd ? (earlyEnd - std::max(nextEnd, end + 1)) * kFillPrice : 0);
        const Match shorter{static_cast<uint16_t>(best.length - 1), best.distance};
        const uint32_t shorten =
            Price(shorter) + Price(early) + (nextEnd > earlyEnd ? (nextEnd - earlyEnd) * kFillPrice : 0);
        return shorten < keep ? shorter : best;
    }

    void Choose(unsigned length, unsigned distance) {
        if (++chosen_ == kCodesPerPriceUpdate) {
            prices_.Update();
            chosen_ = 0;
        }
        if (length == 1) {
            const uint8_t byte = *finder_.At(cur_);
            out_.Literal(byte);
            prices_.CountLiteral(byte);
            cur_ += 1;
            return;
        }
        out_.Match(length, distance);
        prices_.CountLiteral(length - kMinMatch + 256);
        prices_.CountPosition(BlockEncoder::PositionSymbol(distance - 1));
        cur_ += length;
    }

    MatchFinder& finder_;
    BlockEncoder& out_;
    const MatchTuning& tuning_;
    PriceModel prices_;
    uint32_t cur_ = MatchFinder::kFirstPosition;
    uint32_t chosen_ = 0;
};

}  // namespace

EncodedMember EncodeLh5(ByteSource& in, ByteSink& out, const MatchTuning& tuning) {
    BitWriter bits(out);
    BlockEncoder blocks(kMethodLh5, bits, tuning.codesPerBlock);
    MatchFinder finder(in);
    const EncodedMember result = LazyParser(finder, blocks, tuning).Run();
    blocks.Flush();
    bits.Finish();
    return result;
}

EncodedMember EncodeMember(const LhaMethod& method, ByteSource& in, ByteSink& out) {
    if (method.parse == LhaParse::kOptimal) return EncodeOptimal(method, in, out);
    return EncodeLh5(in, out);
}

}  // namespace kagiroku
