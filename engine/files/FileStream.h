// Byte streams over a BinaryFile: the source and the sink of the engine's
// long loops when they work on files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/files/BinaryFile.h"
#include "engine/core/ByteStream.h"

namespace kagiroku {

// ByteSource and ByteSink are defined once, for the engine and the LHA codec
// (engine/core/ByteStream.h); the engine's raise IoError.

// Reads from a BinaryFile's position, at most limit bytes (to the end without one).
class FileSource : public ByteSource {
public:
    explicit FileSource(BinaryFile& file, int64_t limit = INT64_MAX) : file_(file), left_(limit) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const int64_t want = std::min<int64_t>({static_cast<int64_t>(count), left_, 1 << 30});
        if (want <= 0) return 0;
        const int32_t got = file_.Read(buffer, static_cast<int32_t>(want));
        left_ -= got;
        return static_cast<std::size_t>(got);
    }

private:
    BinaryFile& file_;
    int64_t left_;
};

// The bytes already read from a source, then the rest of it.
class AfterLead : public ByteSource {
public:
    AfterLead(const std::uint8_t* lead, std::size_t size, ByteSource& rest) : lead_(lead), size_(size), rest_(rest) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        if (at_ == size_) return rest_.Read(buffer, count);
        const std::size_t n = std::min(count, size_ - at_);
        std::copy(lead_ + at_, lead_ + at_ + n, buffer);
        at_ += n;
        return n;
    }

private:
    const std::uint8_t* lead_;
    std::size_t size_, at_ = 0;
    ByteSource& rest_;
};

// Writes at a BinaryFile's position.
class FileSink : public ByteSink {
public:
    explicit FileSink(BinaryFile& file) : file_(file) {}
    BinaryFile& File() { return file_; }
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        while (count > 0) {
            const auto n = static_cast<int32_t>(std::min<std::size_t>(count, std::size_t{1} << 30));
            file_.Write(buffer, n);
            buffer += n;
            count -= static_cast<std::size_t>(n);
        }
    }

private:
    BinaryFile& file_;
};

}  // namespace kagiroku
