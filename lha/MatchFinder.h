// Finding earlier occurrences of the bytes ahead: the input in a sliding buffer, hash chains of
// 4-byte prefixes over the last 8 KiB (the -lh5- dictionary) plus the nearest 3-byte match,
// positions counted in 32 bits.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ByteStream.h"
#include "lha/Methods.h"

namespace kagiroku {

struct MatchCandidate {
    uint16_t length;
    uint16_t distance;  // 1 = the byte just before
};

class MatchFinder {
public:
    static constexpr unsigned kDictionary = 1u << kMethodLh5.dictionaryBits;
    // Positions start here, so that 0 (an empty hash slot) is always out of reach.
    static constexpr uint32_t kFirstPosition = 1u << 16;

    explicit MatchFinder(ByteSource& in);

    // Reads more input behind the data, first dropping what lies before `keepFrom` when the buffer
    // is full. Returns false once the input has ended. Counts and checksums what it reads.
    bool Fill(uint32_t keepFrom);
    uint32_t End() const { return end_; }
    const uint8_t* At(uint32_t pos) const { return buffer_.data() + (pos - base_); }

    // Enters every position up to and including pos into the chains, in order.
    void InsertUpTo(uint32_t pos) {
        while (inserted_ <= pos)
            Insert(inserted_++);
    }

    // The longest match at pos (inserted already), the closest of its length, looking at up to
    // `chain` earlier positions and stopping at `enough` bytes; length 0 when there is none.
    MatchCandidate LongestMatch(uint32_t pos, int chain, unsigned enough) const;

    uint64_t Total() const { return total_; }
    uint16_t Crc() const { return crc_; }

private:
    void Insert(uint32_t pos);

    ByteSource& in_;
    std::vector<uint8_t> buffer_;
    std::vector<uint32_t> head_, chain_, shortHead_, shortPrev_;
    uint32_t base_ = kFirstPosition, end_ = kFirstPosition, inserted_ = kFirstPosition;
    uint64_t total_ = 0;
    uint16_t crc_ = 0;
};

}  // namespace kagiroku
