// A byte source over a string and a byte sink into one, for the tests of the
// stream forms.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/ByteStream.h"

namespace kagiroku::test {

class StringSource : public ByteSource {
public:
    explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size() - at_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

class StringSink : public ByteSink {
public:
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        bytes.append(reinterpret_cast<const char*>(buffer), count);
    }
    std::string bytes;
};

}  // namespace kagiroku::test
