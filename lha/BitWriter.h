// Most-significant-bit-first writer into a byte sink, through a buffer.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ByteStream.h"

namespace kagiroku {

class BitWriter {
public:
    explicit BitWriter(ByteSink& sink, size_t bufferSize = 1 << 16) : sink_(sink), buffer_(bufferSize) {}

    // Appends the low n bits of value (0 <= n <= 32).
    void Put(int n, uint32_t value) {
        acc_ = (acc_ << n) | value;
        bits_ += n;
        if (bits_ >= 32) {
            bits_ -= 32;
            const uint32_t word = static_cast<uint32_t>(acc_ >> bits_);
            if (used_ + 4 > buffer_.size()) FlushBuffer();
            buffer_[used_++] = static_cast<uint8_t>(word >> 24);
            buffer_[used_++] = static_cast<uint8_t>(word >> 16);
            buffer_[used_++] = static_cast<uint8_t>(word >> 8);
            buffer_[used_++] = static_cast<uint8_t>(word);
        }
    }

    // Pads the last byte with zero bits and hands everything to the sink.
    void Finish() {
        while (bits_ > 0) {
            const int take = bits_ >= 8 ? 8 : bits_;
            const uint32_t byte = static_cast<uint32_t>(acc_ >> (bits_ - take)) << (8 - take);
            if (used_ == buffer_.size()) FlushBuffer();
            buffer_[used_++] = static_cast<uint8_t>(byte);
            bits_ -= take;
        }
        FlushBuffer();
    }

    void FlushBuffer() {
        if (used_) sink_.Write(buffer_.data(), used_);
        used_ = 0;
    }

private:
    ByteSink& sink_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

}  // namespace kagiroku
