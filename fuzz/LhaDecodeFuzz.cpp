// Fuzzes the member decoders (-lh0-, -lh5-, -lh6-, -lh7-) on any packed data.
//
// Input: a byte choosing the method, three bytes of original size (little
// endian, 17 bits used), then the packed data. Invariant: a decoder never writes more than
// the original size, and writes exactly that much when it returns.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/core/ByteStream.h"
#include "lha/LhaResult.h"
#include "lha/MemberDecoder.h"
#include "lha/Methods.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

class MemorySource : public ByteSource {
public:
    MemorySource(const std::string& bytes) : bytes_(bytes) {}
    size_t Read(uint8_t* data, size_t n) override {
        const size_t take = std::min(n, bytes_.size() - at_);
        std::copy(bytes_.data() + at_, bytes_.data() + at_ + take, data);
        at_ += take;
        return take;
    }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// Counts what the decoder writes, and stops it at once past the limit.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(uint64_t limit) : limit_(limit) {}
    void Write(const uint8_t*, size_t n) override {
        written += n;
        FUZZ_CHECK(written <= limit_);
    }
    uint64_t written = 0;

private:
    uint64_t limit_;
};

const LhaMethod* const Methods[] = {&kMethodLh0, &kMethodLh5, &kMethodLh6, &kMethodLh7};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader input(data, size);
    const LhaMethod& method = *Methods[input.Byte() % 4];
    uint64_t originalSize = input.Byte();
    originalSize |= static_cast<uint64_t>(input.Byte()) << 8;
    // Up to 128 KiB: twice the largest window, kept small so that runs stay fast.
    originalSize |= static_cast<uint64_t>(input.Byte() & 0x01) << 16;
    const std::string packed = input.Rest();
    MemorySource source(packed);
    CountingSink sink(originalSize);
    try {
        DecodeMember(method, source, originalSize, sink);
        FUZZ_CHECK(sink.written == originalSize);
    } catch (const LhaError& e) {
        FUZZ_CHECK(e.Code() == kLhaHuffmanCode || e.Code() == kLhaHeaderBroken);
    }
    return 0;
}
