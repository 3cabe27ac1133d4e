// Listing every useful earlier occurrence of the bytes ahead: a binary search tree of the
// positions in the dictionary, sorted by the bytes that follow them, rooted per 8-byte hash, and
// the nearest position with the same 3, 4, 5 and 6 bytes. Positions are counted in 32 bits.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ByteStream.h"
#include "lha/Methods.h"

namespace kagiroku {

class TreeMatchFinder {
public:
    // Positions start here, beyond the largest dictionary, so that 0 (an empty slot) is out of reach.
    static constexpr uint32_t kFirstPosition = 1u << 17;
    // How many positions a caller may keep ahead of the dictionary it passes to Fill: half the
    // buffer, the rest holding the dictionary and the bytes read ahead.
    static constexpr uint32_t kBlockRoom = 1u << 19;

    // Matches of this many bytes or more come from the tree; shorter ones from the nearest
    // positions with the same first bytes.
    static constexpr unsigned kTreeBytes = 8;

    // Distances reach up to one less than the dictionary's size. `depth` bounds the tree nodes
    // visited per position; a match of `nice` bytes ends the search, and one of `skipNice` bytes
    // the entering of a position whose matches are not wanted.
    TreeMatchFinder(ByteSource& in, int dictionaryBits, int depth, unsigned nice, unsigned skipNice);

    // Reads more input behind the data, first dropping what lies before `keepFrom` when the buffer
    // is full. Returns false once the input has ended. Counts and checksums what it reads.
    bool Fill(uint32_t keepFrom);
    uint32_t End() const { return end_; }
    const uint8_t* At(uint32_t pos) const { return buffer_.data() + (pos - base_); }

    // Enters pos (the next position not yet entered) and writes the matches found at it to `out`,
    // as (length << 16) | (distance - 1), lengths strictly increasing and distances with them.
    // Returns how many were written (at most kMaxMatch - kMinMatch + 1).
    unsigned Matches(uint32_t pos, uint32_t* out) { return Search(pos, out); }

    // Enters pos without reporting its matches.
    void Skip(uint32_t pos) { Search(pos, nullptr); }

    uint64_t Total() const { return total_; }
    uint16_t Crc() const { return crc_; }

    static unsigned LengthOf(uint32_t match) { return match >> 16; }
    static unsigned DistanceOf(uint32_t match) { return (match & 0xFFFF) + 1; }

private:
    unsigned Search(uint32_t pos, uint32_t* out);

    ByteSource& in_;
    const uint32_t maxDistance_, mask_;
    const int depth_;
    const unsigned nice_, skipNice_;
    std::vector<uint8_t> buffer_;
    std::vector<uint32_t> head_, nearest_, children_;
    uint32_t base_ = kFirstPosition, end_ = kFirstPosition;
    uint64_t total_ = 0;
    uint16_t crc_ = 0;
};

}  // namespace kagiroku
