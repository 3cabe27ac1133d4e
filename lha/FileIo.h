// Buffered reading and writing over a NativeFile, with the position tracked for seeking back.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/ByteStream.h"
#include "lha/LhaPlatform.h"

namespace kagiroku {

// Reads a file from its start.
class FileReader : public ByteSource {
public:
    explicit FileReader(NativeFile& file, size_t bufferSize = 1 << 16);
    size_t Read(uint8_t* data, size_t n) override;
    // Reads exactly n bytes; false when the file ends first.
    bool ReadExact(uint8_t* data, size_t n);
    void Seek(uint64_t offset);
    uint64_t Position() const { return position_; }

private:
    NativeFile& file_;
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0, end_ = 0;
    uint64_t position_ = 0;
};

// Hands out at most `limit` bytes of another source: one member's packed data.
class LimitedSource : public ByteSource {
public:
    LimitedSource(ByteSource& inner, uint64_t limit) : inner_(inner), left_(limit) {}
    size_t Read(uint8_t* data, size_t n) override;
    uint64_t Left() const { return left_; }

private:
    ByteSource& inner_;
    uint64_t left_;
};

class FileWriter : public ByteSink {
public:
    explicit FileWriter(NativeFile& file, size_t bufferSize = 1 << 16);
    void Write(const uint8_t* data, size_t n) override;
    void Flush();
    void Seek(uint64_t offset);  // flushes first
    uint64_t Position() const { return position_; }

private:
    NativeFile& file_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    uint64_t position_ = 0;
};

}  // namespace kagiroku
