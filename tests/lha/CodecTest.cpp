// The codec alone: CRC-16, Huffman code building, and the -lh5- stream both ways, including
// streams that are cut short or carry impossible tables.
#include <gtest/gtest.h>

#include <functional>

#include "LhaTestSupport.h"
#include "lha/BitWriter.h"
#include "lha/Crc16.h"
#include "lha/HuffmanDecoder.h"
#include "lha/HuffmanEncoder.h"
#include "lha/LhaResult.h"
#include "lha/MemberDecoder.h"
#include "lha/MemberEncoder.h"
#include "lha/Methods.h"

namespace kagiroku::test {
namespace {

uint16_t BitwiseCrc(const Bytes& data) {
    uint16_t crc = 0;
    for (uint8_t b : data) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

TEST(LhaCrc16, CheckValueAndPiecewiseUpdatesMatchTheBitwiseDefinition) {
    EXPECT_EQ(Crc16Of(ToBytes("123456789")), 0xBB3D);
    const Bytes data = PatternBytes(1000, 7);
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 1000u}) {
        const Bytes part(data.begin(), data.begin() + n);
        const size_t cut = n / 3;
        const uint16_t piecewise = Crc16Update(Crc16Update(0, part.data(), cut), part.data() + cut, n - cut);
        EXPECT_EQ(piecewise, BitwiseCrc(part)) << n;
    }
}

uint64_t KraftSum(const uint8_t* lengths, int n) {
    uint64_t sum = 0;
    for (int i = 0; i < n; ++i)
        if (lengths[i]) sum += uint64_t{1} << (16 - lengths[i]);
    return sum;
}

TEST(LhaHuffmanEncoder, SkewedFrequenciesStayWithinSixteenBitsAndFillTheCodeSpace) {
    // Fibonacci weights would need codes of about 40 bits without the limit.
    uint32_t freqs[kLiteralCodes] = {};
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 40; ++i) {
        freqs[i * 12] = a;
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    uint8_t lengths[kLiteralCodes];
    EXPECT_EQ(BuildCodeLengths(freqs, kLiteralCodes, 16, lengths), 40);
    for (int i = 0; i < kLiteralCodes; ++i) {
        EXPECT_LE(lengths[i], 16);
        EXPECT_EQ(lengths[i] != 0, freqs[i] != 0);
    }
    EXPECT_EQ(KraftSum(lengths, kLiteralCodes), uint64_t{1} << 16);
}

TEST(LhaHuffmanDecoder, DecodesCanonicalCodesAndRefusesImpossibleTables) {
    const uint8_t lengths[6] = {2, 2, 3, 3, 0, 2};  // complete: 1/4*3 + 1/8*2
    uint16_t codes[6];
    AssignCanonicalCodes(lengths, 6, codes);
    MemorySink sink;
    {
        BitWriter out(sink);
        for (int s : {5, 0, 3, 1, 2})
            out.Put(lengths[s], codes[s]);
        out.Finish();
    }
    HuffmanDecoder table(8);
    ASSERT_TRUE(table.Build(lengths, 6));
    MemorySource source(sink.bytes);
    BitReader in(source);
    for (int s : {5, 0, 3, 1, 2}) {
        in.Refill();
        EXPECT_EQ(table.Decode(in), s);
    }
    const uint8_t overfull[3] = {1, 1, 1};
    const uint8_t tooLong[2] = {1, 17};
    EXPECT_FALSE(table.Build(overfull, 3));
    EXPECT_FALSE(table.Build(tooLong, 2));
}

Bytes Decode(const LhaMethod& method, const Bytes& packed, size_t size, uint16_t* crc, size_t step = SIZE_MAX) {
    MemorySource in(packed, step);
    MemorySink out;
    *crc = DecodeMember(method, in, size, out);
    return out.bytes;
}

struct RoundTripCase {
    const char* what;
    std::function<Bytes()> make;
};

TEST(Lh5Stream, RoundTripsDataOfEveryShape) {
    const RoundTripCase cases[] = {
        {"one byte", [] { return ToBytes("x"); }},
        {"three bytes", [] { return ToBytes("abc"); }},
        {"a long run", [] { return Bytes(100000, 'a'); }},
        {"text", [] { return TextBytes(300000, 1); }},
        {"incompressible", [] { return PatternBytes(70000, 2); }},
        {"repeats at the dictionary's edge",
         [] {
             Bytes b = PatternBytes(8192, 3);
             const Bytes again(b.begin(), b.end());
             b.insert(b.end(), again.begin(), again.end());
             b.insert(b.end(), again.begin(), again.begin() + 300);
             return b;
         }},
        {"across the input buffer (over 1 MiB)",
         [] {
             Bytes b = TextBytes(600000, 4);
             const Bytes r = PatternBytes(300000, 5);
             b.insert(b.end(), r.begin(), r.end());
             const Bytes t = TextBytes(400000, 6);
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }},
    };
    for (const RoundTripCase& c : cases) {
        const Bytes data = c.make();
        MemorySource in(data, 4099);  // odd read sizes
        MemorySink packed;
        const EncodedMember e = EncodeLh5(in, packed);
        EXPECT_EQ(e.originalSize, data.size()) << c.what;
        EXPECT_EQ(e.crc, Crc16Of(data)) << c.what;
        uint16_t crc = 0;
        EXPECT_EQ(Decode(kMethodLh5, packed.bytes, data.size(), &crc), data) << c.what;
        EXPECT_EQ(crc, e.crc) << c.what;
        // Byte-at-a-time input exercises the bit reader's slow path.
        EXPECT_EQ(Decode(kMethodLh5, packed.bytes, data.size(), &crc, 1), data) << c.what;
    }
}

TEST(Lh5Stream, CompressesTextAndDecodesWithoutRoomForMore) {
    const Bytes text = TextBytes(200000, 9);
    const Bytes packed = CompressLh5(text);
    EXPECT_LT(packed.size(), text.size() / 3);
    // Decoding stops at the declared size even when the stream could go on.
    uint16_t crc = 0;
    const Bytes head = Decode(kMethodLh5, packed, 1000, &crc);
    EXPECT_EQ(head, Bytes(text.begin(), text.begin() + 1000));
}

int DecodeFailure(const LhaMethod& method, const Bytes& packed, size_t size) {
    try {
        uint16_t crc = 0;
        Decode(method, packed, size, &crc);
    } catch (const LhaError& e) {
        return e.Code();
    }
    return 0;
}

TEST(Lh5Stream, CutStreamsAreReportedNotReadBeyond) {
    const Bytes text = TextBytes(50000, 11);
    const Bytes packed = CompressLh5(text);
    for (size_t keep : {size_t{0}, size_t{1}, size_t{5}, packed.size() / 2, packed.size() - 40})
        EXPECT_EQ(DecodeFailure(kMethodLh5, Bytes(packed.begin(), packed.begin() + keep), text.size()),
                  kLhaHeaderBroken)
            << keep;
    EXPECT_EQ(DecodeFailure(kMethodLh0, ToBytes("abc"), 4), kLhaHeaderBroken);
}

Bytes Stream(const std::function<void(BitWriter&)>& write) {
    MemorySink sink;
    BitWriter out(sink);
    write(out);
    out.Put(32, 0);
    out.Finish();
    return sink.bytes;
}

TEST(Lh5Stream, ImpossibleTablesAreRefused) {
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"a block of no codes", Stream([](BitWriter& o) { o.Put(16, 0); })},
        {"pre-tree length over 16", Stream([](BitWriter& o) {
             o.Put(16, 1);
             o.Put(5, 19);
             o.Put(3, 7);
             o.Put(11, 0x7FF);  // 7 + eleven more: 18
             o.Put(1, 0);
         })},
        {"pre-tree count over 19", Stream([](BitWriter& o) { o.Put(16, 1), o.Put(5, 20); })},
        {"single pre-tree symbol out of range", Stream([](BitWriter& o) { o.Put(16, 1), o.Put(5, 0), o.Put(5, 19); })},
        {"literal table count over 510",
         Stream([](BitWriter& o) { o.Put(16, 1), o.Put(5, 0), o.Put(5, 3), o.Put(9, 511); })},
        {"single literal symbol out of range",
         Stream([](BitWriter& o) { o.Put(16, 1), o.Put(5, 0), o.Put(5, 0), o.Put(9, 0), o.Put(9, 510); })},
        {"position count over 14", Stream([](BitWriter& o) {
             o.Put(16, 1), o.Put(5, 0), o.Put(5, 0), o.Put(9, 0), o.Put(9, 'a'), o.Put(4, 15);
         })},
        {"over-full literal table", Stream([](BitWriter& o) {
             o.Put(16, 1), o.Put(5, 0), o.Put(5, 3);  // every pre-tree code is "length 1"
             o.Put(9, 3);                             // three lengths of 1
         })},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFailure(kMethodLh5, c.stream, 10), kLhaHuffmanCode) << c.what;
}

TEST(Lh5Stream, AllMethodsShareTheDecoderWithTheirOwnPositionTables) {
    // A single-symbol block: literal 'q' five times, in the -lh7- layout (5-bit position count).
    const Bytes stream = Stream([](BitWriter& o) {
        o.Put(16, 5), o.Put(5, 0), o.Put(5, 0), o.Put(9, 0), o.Put(9, 'q'), o.Put(5, 0), o.Put(5, 0);
    });
    uint16_t crc = 0;
    EXPECT_EQ(Decode(kMethodLh7, stream, 5, &crc), ToBytes("qqqqq"));
    EXPECT_EQ(Decode(kMethodLh6, stream, 5, &crc), ToBytes("qqqqq"));
    EXPECT_EQ(crc, Crc16Of(ToBytes("qqqqq")));
}

}  // namespace
}  // namespace kagiroku::test
