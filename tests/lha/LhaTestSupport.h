// Helpers for the LHA tests: file times, text-like data, memory streams and hand-made
// archives (folders and whole files come from the shared test support).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ByteStream.h"
#include "tests/support/TestSupport.h"

namespace kagiroku::test {

void SetFileTime(const std::string& path, int64_t unixTime);

Bytes TextBytes(size_t n, uint32_t seed);  // words and lines, compressible like prose

uint16_t Crc16Of(const Bytes& data);

// Sources and sinks in memory; the source may hand out data a few bytes at a time.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(const Bytes& data, size_t step = SIZE_MAX) : data_(data), step_(step) {}
    size_t Read(uint8_t* out, size_t n) override;

private:
    const Bytes& data_;
    size_t step_;
    size_t pos_ = 0;
};

class MemorySink : public ByteSink {
public:
    void Write(const uint8_t* data, size_t n) override { bytes.insert(bytes.end(), data, data + n); }
    Bytes bytes;
};

Bytes CompressLh5(const Bytes& data);

// Member headers written by hand, for archives other tools would not make.
struct HandMember {
    int level = 2;
    std::string method = "-lh0-";
    std::string name;
    std::string directory;  // level 1/2: directory extended header (0xFF separators)
    Bytes data;             // the packed data as stored
    uint32_t originalSize = 0;
    uint16_t crc = 0;
    uint8_t attribute = 0x20;
    int unixMode = -1;  // a 0x50 extended header when not -1
    bool breakHeaderCrc = false;
};

// A stored member whose CRC matches its data.
HandMember StoredMember(const std::string& name, const Bytes& data, int level = 2);
Bytes HeaderBytes(const HandMember& m);
Bytes ArchiveBytes(const std::vector<HandMember>& members);

}  // namespace kagiroku::test
