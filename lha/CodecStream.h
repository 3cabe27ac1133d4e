// The two stream interfaces the codec works against: a source of bytes and a sink for bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kagiroku {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; returns 0 only at the end. Throws LhaError on a read failure.
    virtual size_t Read(uint8_t* data, size_t n) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes or throws LhaError.
    virtual void Write(const uint8_t* data, size_t n) = 0;
};

}  // namespace kagiroku
