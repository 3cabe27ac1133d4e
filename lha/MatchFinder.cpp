// Hash chains: head_ holds the latest position of each 4-byte hash, chain_ the one before each
// position; shortHead_ the latest of each 3-byte hash, shortPrev_ the one before each position.
// The per-position arrays span twice the dictionary, so links still in reach are never reused.
#include "lha/MatchFinder.h"

#include <algorithm>
#include <cstring>

#include "lha/CommonLength.h"
#include "lha/Crc16.h"
#include "lha/LhaResult.h"
#include "lha/Methods.h"

namespace kagiroku {
namespace {

constexpr unsigned kHashBits = 15;       // chains link positions with equal 4-byte hashes
constexpr unsigned kShortHashBits = 12;  // the latest position of each 3-byte hash
constexpr unsigned kChainMask = 2 * MatchFinder::kDictionary - 1;
constexpr size_t kBufferSize = size_t{1} << 18;
constexpr size_t kPadding = kMaxMatch + 8;  // bytes after the data for word-wide compares

}  // namespace

MatchFinder::MatchFinder(ByteSource& in)
    : in_(in),
      buffer_(kBufferSize + kPadding, 0),
      head_(size_t{1} << kHashBits, 0),
      chain_(kChainMask + 1, 0),
      shortHead_(size_t{1} << kShortHashBits, 0),
      shortPrev_(kChainMask + 1, 0) {}

bool MatchFinder::Fill(uint32_t keepFrom) {
    if (end_ - base_ == kBufferSize) {
        const uint32_t keep = std::max(base_, keepFrom);
        std::memmove(buffer_.data(), At(keep), end_ - keep);
        base_ = keep;
    }
    while (end_ - base_ < kBufferSize) {
        uint8_t* dst = buffer_.data() + (end_ - base_);
        const size_t got = in_.Read(dst, kBufferSize - (end_ - base_));
        if (got == 0) {
            std::memset(dst, 0, kPadding);
            return false;
        }
        if (total_ + got > kMaxMemberSize) throw LhaError(kLhaCannotWrite);
        crc_ = Crc16Update(crc_, dst, got);
        end_ += static_cast<uint32_t>(got);
        total_ += got;
    }
    return true;
}

void MatchFinder::Insert(uint32_t pos) {
    if (end_ - pos < 4) return;
    uint32_t v;
    std::memcpy(&v, At(pos), 4);
    uint32_t& shortHead = shortHead_[((v & 0xFFFFFF) * 0x9E3779B1u) >> (32 - kShortHashBits)];
    shortPrev_[pos & kChainMask] = shortHead;
    shortHead = pos;
    uint32_t& head = head_[(v * 0x9E3779B1u) >> (32 - kHashBits)];
    chain_[pos & kChainMask] = head;
    head = pos;
}

MatchCandidate MatchFinder::LongestMatch(uint32_t pos, int chain, unsigned enough) const {
    const unsigned limit = std::min<unsigned>(kMaxMatch, end_ - pos);
    MatchCandidate best{0, 0};
    if (limit < kMinMatch) return best;
    const uint32_t lowest = pos - kDictionary;
    const uint8_t* here = At(pos);
    unsigned length = kMinMatch - 1;
    // Three-byte matches only pay when near: the latest earlier position with the same three bytes.
    if (limit >= 4) {
        const uint32_t cand = shortPrev_[pos & kChainMask];
        if (cand >= lowest && cand < pos && std::memcmp(At(cand), here, 3) == 0) {
            length = CommonLength(At(cand), here, limit);
            best = {static_cast<uint16_t>(length), static_cast<uint16_t>(pos - cand)};
            if (length >= enough || length == limit) return best;
        }
    }
    for (uint32_t cand = chain_[pos & kChainMask]; cand >= lowest && cand < pos && chain-- > 0;
         cand = chain_[cand & kChainMask]) {
        const uint8_t* there = At(cand);
        if (there[length] != here[length] || there[0] != here[0] || there[1] != here[1]) continue;
        const unsigned len = CommonLength(there, here, limit);
        if (len <= length) continue;
        length = len;
        best = {static_cast<uint16_t>(len), static_cast<uint16_t>(pos - cand)};
        if (len >= enough || len == limit) break;
    }
    return best;
}

}  // namespace kagiroku
