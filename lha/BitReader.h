// Most-significant-bit-first reader over a byte source, with a 64-bit accumulator.
// Past the end of the source it supplies zero bytes, counting them, so that a cut stream
// is reported as cut instead of being read beyond its end.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/ByteStream.h"
#include "lha/LhaResult.h"

namespace kagiroku {

class BitReader {
public:
    explicit BitReader(ByteSource& source, size_t bufferSize = 1 << 15) : source_(source), buffer_(bufferSize) {}

    // Makes at least 56 bits available.
    void Refill() {
        if (bits_ > 56) return;
        if (end_ - pos_ >= 8) {
            // Loads eight bytes and keeps as many whole ones as fit; the surplus bits are the
            // stream's next bits, so loading them again later changes nothing.
            uint64_t v;
            std::memcpy(&v, buffer_.data() + pos_, 8);
            v = ToBigEndian(v);
            acc_ |= v >> bits_;
            pos_ += (63 - bits_) >> 3;
            bits_ |= 56;
            return;
        }
        RefillSlow();
    }

    // The next n bits (1 <= n <= 32) without consuming them; needs Refill() first.
    uint32_t Peek(int n) const { return static_cast<uint32_t>(acc_ >> (64 - n)); }
    void Skip(int n) {
        acc_ <<= n;
        bits_ -= n;
    }
    uint32_t Get(int n) {
        if (n == 0) return 0;
        Refill();
        const uint32_t v = Peek(n);
        Skip(n);
        return v;
    }

    // True once more bits were consumed than the source held.
    bool Overrun() const { return padding_ * 8 > static_cast<uint64_t>(bits_); }

private:
    static uint64_t ToBigEndian(uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        return __builtin_bswap64(v);
#else
        return v;
#endif
    }

    void RefillSlow() {
        while (bits_ <= 56) {
            if (pos_ == end_ && !FillBuffer()) {
                // A valid stream is never read more than the accumulator's width past its end.
                if (++padding_ > 16) throw LhaError(kLhaHeaderBroken);
                bits_ += 8;
                continue;
            }
            acc_ |= static_cast<uint64_t>(buffer_[pos_++]) << (56 - bits_);
            bits_ += 8;
        }
    }

    bool FillBuffer() {
        end_ = source_.Read(buffer_.data(), buffer_.size());
        pos_ = 0;
        return end_ > 0;
    }

    ByteSource& source_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0, end_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;          // valid bits at the top of acc_
    uint64_t padding_ = 0;  // zero bytes supplied after the source ended
};

}  // namespace kagiroku
