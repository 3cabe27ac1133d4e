// The two stream interfaces of the whole tree: a source of bytes and a sink
// for bytes. The LHA codec works against them, and so do the engine's long
// loops (engine/files/FileStream.h); they are defined here once, for both.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kagiroku {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; returns 0 only at the end. A read failure throws the
    // reader's own error (LhaError in the codec, IoError in the engine).
    virtual size_t Read(uint8_t* data, size_t n) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all n bytes or throws (LhaError in the codec, IoError in the engine).
    virtual void Write(const uint8_t* data, size_t n) = 0;
};

// Reads until count bytes or the end; the bytes read.
inline std::size_t ReadFull(ByteSource& source, std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = source.Read(buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace kagiroku
