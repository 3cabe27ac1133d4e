// The -lh5- compressor: hash chains over an 8 KiB dictionary with one step of lazy matching,
// feeding the block encoder. Input streams through a sliding buffer.
#include "lha/MemberEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lha/BlockEncoder.h"
#include "lha/Crc16.h"
#include "lha/LhaResult.h"
#include "lha/Methods.h"

namespace kagiroku {
namespace {

constexpr unsigned kDictionary = 1u << kMethodLh5.dictionaryBits;  // largest distance
constexpr unsigned kHashBits = 15;
constexpr unsigned kChainMask = 2 * kDictionary - 1;  // twice the dictionary: live links are never overwritten
constexpr size_t kBufferSize = size_t{1} << 18;
constexpr size_t kPadding = kMaxMatch + 8;  // zeroed bytes after the data for word-wide compares
// Positions are counted from this start so that 0 (an empty hash slot) is always out of reach.
constexpr uint32_t kFirstPosition = 1u << 16;

class LzParser {
 public:
  LzParser(ByteSource& in, BlockEncoder& out, const MatchTuning& tuning)
      : in_(in), out_(out), tuning_(tuning), buffer_(kBufferSize + kPadding, 0), head_(size_t{1} << kHashBits, 0),
        chain_(kChainMask + 1, 0) {}

  EncodedMember Run() {
    bool more = true;
    while (more) {
      more = Fill();
      Parse(!more);
    }
    return {total_, crc_};
  }

 private:
  const uint8_t* At(uint32_t pos) const { return buffer_.data() + (pos - base_); }

  // Reads more input behind the data, sliding the buffer down first when it is full.
  // Returns false once the input has ended.
  bool Fill() {
    if (end_ - base_ == kBufferSize) {
      const uint32_t keep = std::max(base_, cur_ - kDictionary - 1);
      std::memmove(buffer_.data(), At(keep), end_ - keep);
      base_ = keep;
    }
    while (end_ - base_ < kBufferSize) {
      uint8_t* dst = buffer_.data() + (end_ - base_);
      const size_t got = in_.Read(dst, kBufferSize - (end_ - base_));
      if (got == 0) {
        std::memset(buffer_.data() + (end_ - base_), 0, kPadding);
        return false;
      }
      if (total_ + got > kMaxMemberSize) throw LhaError(kLhaCannotWrite);
      crc_ = Crc16Update(crc_, dst, got);
      end_ += static_cast<uint32_t>(got);
      total_ += got;
    }
    return true;
  }

  uint32_t Hash(uint32_t pos) const {
    const uint8_t* p = At(pos);
    const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return (v * 0x9E3779B1u) >> (32 - kHashBits);
  }

  void Insert(uint32_t pos) {
    if (end_ - pos < kMinMatch) return;
    uint32_t& head = head_[Hash(pos)];
    chain_[pos & kChainMask] = head;
    head = pos;
  }

  static unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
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

  // Longest match at pos (already inserted) that beats `best`; its distance goes to *distance.
  unsigned LongestMatch(uint32_t pos, unsigned best, unsigned* distance) const {
    const unsigned limit = std::min<unsigned>(kMaxMatch, end_ - pos);
    if (limit < kMinMatch || best >= limit) return 0;
    int chain = best >= static_cast<unsigned>(tuning_.goodLength) ? tuning_.maxChain >> 2 : tuning_.maxChain;
    const uint32_t lowest = pos - kDictionary;
    const uint8_t* here = At(pos);
    unsigned found = 0;
    for (uint32_t cand = chain_[pos & kChainMask]; cand >= lowest && cand < pos && chain-- > 0;
         cand = chain_[cand & kChainMask]) {
      const uint8_t* there = At(cand);
      if (there[best] != here[best] || there[0] != here[0] || there[1] != here[1]) continue;
      const unsigned len = CommonLength(there, here, limit);
      if (len <= best) continue;
      best = found = len;
      *distance = pos - cand;
      if (len >= static_cast<unsigned>(tuning_.niceLength) || len == limit) break;
    }
    if (found == kMinMatch && *distance > tuning_.tooFar) return 0;
    return found;
  }

  // Parses up to the end of the data when `last`, else while a whole match still fits ahead.
  void Parse(bool last) {
    while (cur_ < end_ && (last || end_ - cur_ > kMaxMatch)) {
      Insert(cur_);
      unsigned len = 0, distance = 0;
      if (pendingLen_ < static_cast<unsigned>(tuning_.lazyLength)) len = LongestMatch(cur_, pendingLen_, &distance);
      if (pendingLen_ >= kMinMatch && len <= pendingLen_) {
        // The match found one byte back is at least as good: take it.
        out_.Match(pendingLen_, pendingDistance_);
        const uint32_t stop = cur_ - 1 + pendingLen_;
        for (uint32_t p = cur_ + 1; p < stop; ++p) Insert(p);
        cur_ = stop;
        pending_ = false;
        pendingLen_ = 0;
        continue;
      }
      if (pending_) out_.Literal(*At(cur_ - 1));
      pending_ = true;
      pendingLen_ = len;
      pendingDistance_ = distance;
      ++cur_;
    }
    if (last && pending_) {
      if (pendingLen_ >= kMinMatch) out_.Match(pendingLen_, pendingDistance_);
      else out_.Literal(*At(cur_ - 1));
      pending_ = false;
    }
  }

  ByteSource& in_;
  BlockEncoder& out_;
  const MatchTuning& tuning_;
  std::vector<uint8_t> buffer_;
  std::vector<uint32_t> head_, chain_;
  uint32_t base_ = kFirstPosition, cur_ = kFirstPosition, end_ = kFirstPosition;
  bool pending_ = false;
  unsigned pendingLen_ = 0, pendingDistance_ = 0;
  uint64_t total_ = 0;
  uint16_t crc_ = 0;
};

}  // namespace

EncodedMember EncodeLh5(ByteSource& in, ByteSink& out, const MatchTuning& tuning) {
  BitWriter bits(out);
  BlockEncoder blocks(kMethodLh5, bits, tuning.codesPerBlock);
  const EncodedMember result = LzParser(in, blocks, tuning).Run();
  blocks.Flush();
  bits.Finish();
  return result;
}

}  // namespace kagiroku
