// The LZSS + Huffman decoder shared by -lh5-, -lh6- and -lh7-, and the copy for -lh0-.
#include "lha/MemberDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lha/BitReader.h"
#include "lha/Crc16.h"
#include "lha/HuffmanDecoder.h"
#include "lha/LhaResult.h"

namespace kagiroku {
namespace {

// Decodes one member's data into a sink and returns its CRC-16. Stored members are copied in 64
// KiB chunks. Compressed members go through BlockDecoder, which reads each block's code count and
// three Huffman tables and then decodes that many codes into OutputRing. The ring keeps the last
// 64 KiB for back-references and writes itself to the sink, adding to the CRC, whenever it fills
// and once more at the end. Any failure after the bit reader has run past the packed data is
// reported as truncated data rather than a bad code.
constexpr int kLiteralRootBits = 10;
constexpr int kSmallRootBits = 8;
constexpr int kPreTreeCountBits = 5;
constexpr int kLiteralCountBits = 9;
// A power of two, so masking with kRingSize - 1 wraps an index around the ring.
constexpr size_t kRingSize = size_t{1} << 16;  // holds the largest dictionary (-lh7-)

// The output window: a ring that is flushed to the sink, and checksummed, each time it fills.
class OutputRing {
public:
    // A copy reaching back before the first byte written reads these spaces.
    OutputRing(ByteSink& out, uint64_t total) : out_(out), left_(total), ring_(kRingSize, ' ') {}

    // left_ drops only at Flush, so bytes still held in the ring are subtracted here.
    uint64_t Left() const { return left_ - pos_; }

    void Literal(uint8_t byte) {
        ring_[pos_++] = byte;
        if (pos_ == kRingSize) Flush();
    }

    // Copies `length` bytes from `distance` back; the caller has clipped length to Left().
    void Copy(size_t distance, size_t length) {
        // Wraps around the ring, e.g. pos_ = 2 and distance 5 give from = 65533.
        size_t from = (pos_ - distance) & (kRingSize - 1);
        // The strict < also keeps the ring from filling here, so this path never needs a Flush; a
        // copy that ends exactly at the ring's end takes the loop below.
        if (pos_ + length < kRingSize && from + length < kRingSize) {
            uint8_t* dst = ring_.data() + pos_;
            const uint8_t* src = ring_.data() + from;
            // memcpy is used only for a source wholly behind the destination; otherwise bytes go
            // one at a time, so distance 1 and length 5 repeat one byte five times.
            if (distance >= length && from < pos_)
                std::memcpy(dst, src, length);
            else
                for (size_t i = 0; i < length; ++i)
                    dst[i] = src[i];  // a short distance repeats the pattern
            pos_ += length;
            return;
        }
        while (length--) {
            ring_[pos_++] = ring_[from];
            from = (from + 1) & (kRingSize - 1);
            if (pos_ == kRingSize) Flush();
        }
    }

    // Also called by DecodeMember to write out the last, partial ring.
    void Flush() {
        crc_ = Crc16Update(crc_, ring_.data(), pos_);
        out_.Write(ring_.data(), pos_);
        left_ -= pos_;
        pos_ = 0;
    }

    uint16_t Crc() const { return crc_; }

private:
    ByteSink& out_;
    uint64_t left_;
    std::vector<uint8_t> ring_;
    size_t pos_ = 0;
    uint16_t crc_ = 0;
};

class BlockDecoder {
public:
    BlockDecoder(const LhaMethod& method, BitReader& in)
        : method_(method), in_(in), literals_(kLiteralRootBits), positions_(kSmallRootBits), preTree_(kSmallRootBits) {}

    void Run(OutputRing& out) {
        while (out.Left() > 0) {
            // Each block opens with its 16-bit code count. A count of 0 is rejected, because it
            // would decode nothing and loop forever.
            const uint32_t codes = in_.Get(16);
            if (codes == 0) throw LhaError(kLhaHuffmanCode);
            ReadTables();
            DecodeCodes(out, codes);
        }
    }

private:
    // A length in the 3-bit form: 0-6 as is, 7 and up as 7 plus a run of 1 bits ended by a 0.
    int ReadShortLength() {
        // For example, bits 111 then 1, 1, 0 give length 9.
        int len = static_cast<int>(in_.Get(3));
        if (len == 7) {
            while (in_.Get(1)) {
                if (++len > kMaxCodeLength) throw LhaError(kLhaHuffmanCode);
            }
        }
        return len;
    }

    // A table in the 3-bit form: the pre-tree (with its 2-bit gap after the third length) or the
    // position table.
    void ReadSmallTable(HuffmanDecoder& table, int symbols, int countBits, int gapAfter) {
        const int n = static_cast<int>(in_.Get(countBits));
        // A count of 0 is followed by a field of the same width naming the only symbol.
        if (n == 0) {
            const int only = static_cast<int>(in_.Get(countBits));
            if (only >= symbols) throw LhaError(kLhaHuffmanCode);
            table.BuildSingle(only);
            return;
        }
        if (n > symbols) throw LhaError(kLhaHuffmanCode);
        uint8_t lengths[32] = {};
        for (int i = 0; i < n;) {
            lengths[i++] = static_cast<uint8_t>(ReadShortLength());
            // gapAfter is -1 for the position table, so only the pre-tree has this gap.
            if (i == gapAfter) i += static_cast<int>(in_.Get(2));  // zeros; may run past n
        }
        if (!table.Build(lengths, symbols)) throw LhaError(kLhaHuffmanCode);
    }

    void ReadLiteralTable() {
        const int n = static_cast<int>(in_.Get(kLiteralCountBits));
        if (n == 0) {
            const int only = static_cast<int>(in_.Get(kLiteralCountBits));
            if (only >= kLiteralCodes) throw LhaError(kLhaHuffmanCode);
            literals_.BuildSingle(only);
            return;
        }
        if (n > kLiteralCodes) throw LhaError(kLhaHuffmanCode);
        uint8_t lengths[kLiteralCodes] = {};
        for (int i = 0; i < n;) {
            in_.Refill();
            const int c = preTree_.Decode(in_);
            // Pre-tree symbols above 2 are lengths plus 2. Symbol 0 skips one zero length, 1 skips
            // 3-18, and 2 skips 20-531; a skip is clipped at n.
            if (c > 2) {
                lengths[i++] = static_cast<uint8_t>(c - 2);
                continue;
            }
            const int zeros = c == 0   ? 1
                              : c == 1 ? static_cast<int>(in_.Get(4)) + 3
                                       : static_cast<int>(in_.Get(9)) + 20;
            i = std::min(n, i + zeros);
        }
        if (!literals_.Build(lengths, kLiteralCodes)) throw LhaError(kLhaHuffmanCode);
    }

    void ReadTables() {
        // The pre-tree must come first, since it codes the literal table's lengths.
        ReadSmallTable(preTree_, kPreTreeCodes, kPreTreeCountBits, 3);
        ReadLiteralTable();
        ReadSmallTable(positions_, method_.positionCodes, method_.positionBits, -1);
    }

    void DecodeCodes(OutputRing& out, uint32_t codes) {
        while (codes-- > 0 && out.Left() > 0) {
            in_.Refill();
            const int c = literals_.Decode(in_);
            if (c < 256) {
                out.Literal(static_cast<uint8_t>(c));
                continue;
            }
            // Symbols from 256 up are match lengths; 256 means kMinMatch.
            const size_t length = static_cast<size_t>(c - 256 + kMinMatch);
            const int j = positions_.Decode(in_);
            // Position symbols 0 and 1 stand for themselves. Symbol j above 1 is 2^(j-1) plus j-1
            // further bits, so j = 4 with bits 5 gives p = 13 and distance 14.
            const size_t p = j <= 1 ? static_cast<size_t>(j) : (size_t{1} << (j - 1)) + in_.Get(j - 1);
            out.Copy(p + 1, static_cast<size_t>(std::min<uint64_t>(length, out.Left())));
        }
    }

    const LhaMethod& method_;
    BitReader& in_;
    HuffmanDecoder literals_, positions_, preTree_;
};

// A read of 0 before size bytes have arrived means the data ended early.
uint16_t CopyStored(ByteSource& packed, uint64_t size, ByteSink& out) {
    std::vector<uint8_t> buffer(size_t{1} << 16);
    uint16_t crc = 0;
    while (size > 0) {
        const size_t got = packed.Read(buffer.data(), static_cast<size_t>(std::min<uint64_t>(size, buffer.size())));
        if (got == 0) throw LhaError(kLhaHeaderBroken);
        crc = Crc16Update(crc, buffer.data(), got);
        out.Write(buffer.data(), got);
        size -= got;
    }
    return crc;
}

}  // namespace

uint16_t DecodeMember(const LhaMethod& method, ByteSource& packed, uint64_t originalSize, ByteSink& out) {
    // dictionaryBits 0 marks a stored member. An empty compressed member reads no bits and has CRC
    // 0.
    if (method.dictionaryBits == 0) return CopyStored(packed, originalSize, out);
    if (originalSize == 0) return 0;
    BitReader in(packed);
    OutputRing ring(out, originalSize);
    try {
        BlockDecoder(method, in).Run(ring);
    } catch (const LhaError&) {
        // Whatever went wrong after the data ran out is the data's end, not a bad code.
        if (in.Overrun()) throw LhaError(kLhaHeaderBroken);
        throw;
    }
    ring.Flush();
    // A decode that finished but needed bits beyond the packed data is truncated too.
    if (in.Overrun()) throw LhaError(kLhaHeaderBroken);
    return ring.Crc();
}

}  // namespace kagiroku
