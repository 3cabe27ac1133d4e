// What only the engine tests need beside the shared test support: hex dumps of
// names, a source of bytes that reads in pieces and fails where asked.
#pragma once

#include <algorithm>
#include <atomic>
#include <string>

#include "engine/core/ByteStream.h"
#include "engine/core/IoError.h"
#include "tests/support/IoCode.h"
#include "tests/support/TestSupport.h"

namespace kagiroku {
namespace test {

std::string Hex(const std::string& bytes);

// Gives data in reads of at most `most` bytes; fails with IoReadBeyondEnd
// once failAt bytes were given, if set.
class PatternSource : public ByteSource {
public:
    PatternSource(const Bytes& data, std::size_t most) : data_(data), most_(most) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        if (failAt >= 0 && at_ >= static_cast<std::size_t>(failAt)) throw IoError(IoReadBeyondEnd);
        const std::size_t n = std::min({count, most_, data_.size() - at_});
        std::copy(data_.begin() + static_cast<long>(at_), data_.begin() + static_cast<long>(at_ + n), buffer);
        at_ += n;
        read += n;
        return n;
    }
    long failAt = -1;
    std::atomic<std::size_t> read{0};  // bytes given so far

private:
    const Bytes& data_;
    std::size_t most_;
    std::size_t at_ = 0;
};

}  // namespace test
}  // namespace kagiroku
