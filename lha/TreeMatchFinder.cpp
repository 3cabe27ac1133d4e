// The tree: each 8-byte hash heads a binary search tree of the positions with that hash, ordered
// by the bytes that follow them. Entering a position makes it the root: the walk from the old root
// splits the tree into the positions ordered before and after it, which become its two subtrees,
// and the nodes passed on the way are the matches, nearest first. A node's two links live in the
// slot of its position modulo the dictionary size, so a slot is reused as its position leaves reach.
// Rooting the trees on 8 bytes keeps them small, so a walk is short; the matches of 3 to 7 bytes,
// which the tree no longer orders, come from one table per prefix length holding the latest
// position of each prefix's hash.
#include "lha/TreeMatchFinder.h"

#include <algorithm>
#include <cstring>

#include "lha/CommonLength.h"
#include "lha/Crc16.h"
#include "lha/LhaResult.h"

namespace kagiroku {
namespace {

constexpr unsigned kHashBits = 18;     // the trees' roots
constexpr unsigned kNearestBits = 16;  // each table of the latest position per prefix
constexpr unsigned kNearestBytes[] = {3, 4, 5, 6};
constexpr unsigned kNearestTables = sizeof kNearestBytes / sizeof kNearestBytes[0];
constexpr size_t kBufferSize = size_t{2} * TreeMatchFinder::kBlockRoom;
constexpr size_t kPadding = kMaxMatch + 8;  // bytes after the data for word-wide compares

uint64_t Load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The hash of the first n (at most 8) bytes at p, in `bits` bits.
uint32_t HashOf(const uint8_t* p, unsigned n, unsigned bits) {
    return static_cast<uint32_t>(((Load8(p) << (64 - 8 * n)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

}  // namespace

TreeMatchFinder::TreeMatchFinder(ByteSource& in, int dictionaryBits, int depth, unsigned nice, unsigned skipNice)
    : in_(in),
      maxDistance_((1u << dictionaryBits) - 1),
      mask_((1u << dictionaryBits) - 1),
      depth_(depth),
      nice_(std::clamp<unsigned>(nice, kTreeBytes, kMaxMatch)),
      skipNice_(std::clamp<unsigned>(skipNice, kTreeBytes, kMaxMatch)),
      buffer_(kBufferSize + kPadding, 0),
      head_(size_t{1} << kHashBits, 0),
      nearest_(size_t{kNearestTables} << kNearestBits, 0),
      children_(size_t{2} << dictionaryBits, 0) {}

bool TreeMatchFinder::Fill(uint32_t keepFrom) {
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

unsigned TreeMatchFinder::Search(uint32_t pos, uint32_t* out) {
    // Entering a position without listing its matches needs no match longer than skipNice.
    const unsigned limit = std::min<unsigned>(out != nullptr ? kMaxMatch : skipNice_, end_ - pos);
    const uint8_t* here = At(pos);
    const uint32_t lowest = pos - maxDistance_;
    unsigned count = 0, best = kMinMatch - 1;
    uint32_t checked = 0;  // the last of them compared

    // The nearest positions with the same first 3 to 6 bytes, nearest first: each is listed where
    // it reaches further than those before it.
    for (unsigned t = 0; t < kNearestTables && kNearestBytes[t] <= limit; ++t) {
        uint32_t& latest = nearest_[(size_t{t} << kNearestBits) + HashOf(here, kNearestBytes[t], kNearestBits)];
        const uint32_t near = latest;
        latest = pos;
        if (out == nullptr || near < lowest || near == checked) continue;
        checked = near;
        // Only a position that agrees at the byte after the longest match so far can reach further.
        if (At(near)[best] != here[best]) continue;
        const unsigned len = CommonLength(At(near), here, limit);
        if (len > best) {
            if (count > 0 && (out[count - 1] & 0xFFFF) == pos - near - 1) --count;
            out[count++] = (len << 16) | (pos - near - 1);
            best = len;
        }
    }
    if (limit < kTreeBytes) return count;

    // While this tree is walked: the tables of the position after next, and the root of the next
    // position's tree (its bucket was fetched one position ago).
    if (limit > kTreeBytes + 2) {
        __builtin_prefetch(&head_[HashOf(here + 2, kTreeBytes, kHashBits)]);
        for (unsigned t = 0; t < kNearestTables; ++t)
            __builtin_prefetch(
                &nearest_[(size_t{t} << kNearestBits) + HashOf(here + 2, kNearestBytes[t], kNearestBits)]);
        const uint32_t root = head_[HashOf(here + 1, kTreeBytes, kHashBits)];
        if (root >= lowest + 1) {
            __builtin_prefetch(&children_[2 * (root & mask_)]);
            __builtin_prefetch(At(root));
        }
    }
    uint32_t& head = head_[HashOf(here, kTreeBytes, kHashBits)];
    uint32_t node = head;
    head = pos;
    // Where the next node found to sort before (after) pos is to be linked.
    uint32_t* before = &children_[2 * (pos & mask_)];
    uint32_t* after = before + 1;
    unsigned beforeLength = 0, afterLength = 0;
    for (int depth = depth_; node >= lowest && depth > 0; --depth) {
        const uint8_t* there = At(node);
        uint32_t* links = &children_[2 * (node & mask_)];
        // Every node below here shares at least the shorter of the two bounds' prefixes with pos.
        unsigned len = std::min(beforeLength, afterLength);
        if (there[len] == here[len]) {
            len += CommonLength(there + len, here + len, limit - len);
            if (len > best) {
                best = len;
                if (out != nullptr) {
                    // A nearest-prefix match may have been this same position: it is now longer.
                    if (count > 0 && (out[count - 1] & 0xFFFF) == pos - node - 1) --count;
                    out[count++] = (len << 16) | (pos - node - 1);
                }
            }
            if (len >= nice_ || len == limit) {
                // pos takes the node's place: as good a match for every later position, and nearer.
                *before = links[0];
                *after = links[1];
                return count;
            }
        }
        if (there[len] < here[len]) {
            *before = node;
            before = links + 1;
            node = *before;
            beforeLength = len;
        } else {
            *after = node;
            after = links;
            node = *after;
            afterLength = len;
        }
    }
    *before = 0;
    *after = 0;
    return count;
}

}  // namespace kagiroku
