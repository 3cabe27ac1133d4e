// The codec alone: CRC-16, Huffman code building, and the -lh5- stream both ways, including
// streams that are cut short or carry impossible tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "LhaTestSupport.h"
#include "lha/BitWriter.h"
#include "lha/Crc16.h"
#include "lha/HuffmanDecoder.h"
#include "lha/HuffmanEncoder.h"
#include "lha/LhaResult.h"
#include "lha/MemberDecoder.h"
#include "lha/MemberEncoder.h"
#include "lha/Methods.h"
#include "lha/OptimalEncoder.h"

namespace kagiroku::test {
namespace {

// Reference CRC computed one bit at a time: starting from 0, each byte is xored into the low end
// and its 8 bits are shifted out to the right, with 0xA001 xored in whenever the bit shifted out
// was 1. There is no final xor, so the table-driven functions must match it on every input.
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
    // 0xBB3D is this CRC's standard check value over the nine ASCII digits, so the table code is
    // also checked against a fixed constant and not only against BitwiseCrc.
    EXPECT_EQ(Crc16Of(ToBytes("123456789")), 0xBB3D);
    const Bytes data = PatternBytes(1000, 7);
    // The sizes give an empty input, a single byte and lengths on both sides of 8. The cut at n/3
    // leaves the first part empty below 3, so n = 1 splits 0 + 1 and n = 9 splits 3 + 6.
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 63u, 1000u}) {
        const Bytes part(data.begin(), data.begin() + n);
        const size_t cut = n / 3;
        // The second call starts from the first call's result, so the chain equals the one-shot
        // CRC only if Crc16Update keeps no state besides the value it returns.
        const uint16_t piecewise = Crc16Update(Crc16Update(0, part.data(), cut), part.data() + cut, n - cut);
        EXPECT_EQ(piecewise, BitwiseCrc(part)) << n;
    }
}

// Each used code of length L takes 2^(16-L) of the 2^16 slots of a 16-bit code space. A sum of
// exactly 2^16 means the code is complete; more means over-full, and less leaves codes unused. A
// zero length marks an unused symbol and adds nothing.
uint64_t KraftSum(const uint8_t* lengths, int n) {
    uint64_t sum = 0;
    for (int i = 0; i < n; ++i)
        if (lengths[i]) sum += uint64_t{1} << (16 - lengths[i]);
    return sum;
}

TEST(LhaHuffmanEncoder, SkewedFrequenciesStayWithinSixteenBitsAndFillTheCodeSpace) {
    // Fibonacci weights would need codes of about 40 bits without the limit.
    uint32_t freqs[kLiteralCodes] = {};
    // Frequencies run 1, 1, 2, 3, 5, ... at symbols 0, 12, 24, ..., 468, so the 40th is F(40) =
    // 102334155 and their total still fits in 32 bits. Every other symbol keeps frequency 0.
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 40; ++i) {
        freqs[i * 12] = a;
        const uint32_t next = a + b;
        a = b;
        b = next;
    }
    uint8_t lengths[kLiteralCodes];
    // With the limit of 16 passed in, the call is expected to return 40, the number of symbols
    // that have a frequency here.
    EXPECT_EQ(BuildCodeLengths(freqs, kLiteralCodes, 16, lengths), 40);
    // A used symbol must get a code and an unused one none, and no length may exceed the limit.
    for (int i = 0; i < kLiteralCodes; ++i) {
        EXPECT_LE(lengths[i], 16);
        EXPECT_EQ(lengths[i] != 0, freqs[i] != 0);
    }
    // The length-limited code must still fill the code space exactly: a gap would waste code
    // space, and an overlap would make codes ambiguous.
    EXPECT_EQ(KraftSum(lengths, kLiteralCodes), uint64_t{1} << 16);
}

TEST(LhaHuffmanDecoder, DecodesCanonicalCodesAndRefusesImpossibleTables) {
    const uint8_t lengths[6] = {2, 2, 3, 3, 0, 2};  // complete: 1/4*3 + 1/8*2
    // The bit patterns follow from the lengths alone, which is why the decoder below can be built
    // from the same lengths and still read what was written.
    uint16_t codes[6];
    AssignCanonicalCodes(lengths, 6, codes);
    MemorySink sink;
    {
        BitWriter out(sink);
        // Symbols go out in a mixed order, each as lengths[s] bits of codes[s], so a decoder that
        // returned symbols in index order would fail. Symbol 4 has length 0, so it has no code and
        // is never written.
        for (int s : {5, 0, 3, 1, 2})
            out.Put(lengths[s], codes[s]);
        // Finish flushes the last partial byte, and the writer's scope ends before sink.bytes is
        // read.
        out.Finish();
    }
    HuffmanDecoder table(8);
    ASSERT_TRUE(table.Build(lengths, 6));
    MemorySource source(sink.bytes);
    BitReader in(source);
    for (int s : {5, 0, 3, 1, 2}) {
        // Refill runs before every Decode so that the reader holds enough bits for the next code.
        in.Refill();
        EXPECT_EQ(table.Decode(in), s);
    }
    // Three codes of length 1 need 3/2 of the code space, and a length of 17 is over the 16-bit
    // limit. Build must return false for both, on the same object that was built successfully
    // above.
    const uint8_t overfull[3] = {1, 1, 1};
    const uint8_t tooLong[2] = {1, 17};
    EXPECT_FALSE(table.Build(overfull, 3));
    EXPECT_FALSE(table.Build(tooLong, 2));
}

// step caps how many bytes one read of the source returns, and SIZE_MAX leaves it uncapped. size
// is the declared original size, and the CRC that DecodeMember returns for what it wrote goes to
// *crc.
Bytes Decode(const LhaMethod& method, const Bytes& packed, size_t size, uint16_t* crc, size_t step = SIZE_MAX) {
    MemorySource in(packed, step);
    MemorySink out;
    *crc = DecodeMember(method, in, size, out);
    return out.bytes;
}

struct RoundTripCase {
    const char* what;
    // Each input is built from the dictionary size of the method under test, so RepeatsAtTheEdge
    // can place repeats relative to that method's window.
    std::function<Bytes(size_t window)> make;
};

Bytes Concatenated(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A random piece repeated at the distances around the dictionary's size, then from its start.
Bytes RepeatsAtTheEdge(size_t window) {
    // With W as the window, the first 300-byte copy starts W bytes after its source, and the
    // second full piece starts W + 301 bytes after the first. The encoder therefore meets repeats
    // both at and past the dictionary's reach.
    const Bytes piece = PatternBytes(window, 3);
    return Concatenated({piece, Bytes(piece.begin(), piece.begin() + 300), ToBytes("."), piece,
                         Bytes(piece.begin(), piece.begin() + 300)});
}

// "ababa" can be coded as two literals and a 3-byte copy from 2 back that overlaps its own output.
// The long run tests the same overlap at length 100000.
const RoundTripCase kShapes[] = {
    {"one byte", [](size_t) { return ToBytes("x"); }},
    {"three bytes", [](size_t) { return ToBytes("abc"); }},
    {"five bytes repeating", [](size_t) { return ToBytes("ababa"); }},
    {"a long run", [](size_t) { return Bytes(100000, 'a'); }},
    {"text", [](size_t) { return TextBytes(300000, 1); }},
    {"incompressible", [](size_t) { return PatternBytes(70000, 2); }},
    {"repeats at the dictionary's edge", RepeatsAtTheEdge},
    {"across the input buffer (over 1 MiB)",
     [](size_t) {
         // 600000 + 300000 + 400000 = 1300000 bytes, more than 1 MiB (1048576), with the switch
         // from text to random bytes and back inside it.
         return Concatenated({TextBytes(600000, 4), PatternBytes(300000, 5), TextBytes(400000, 6)});
     }},
    {"statistics that change every 20,000 bytes",
     [](size_t) {
         Bytes b;
         // Sixteen parts of 20000 bytes, 320000 in all: text for even k and pattern bytes for odd
         // k.
         for (uint32_t k = 0; k < 16; ++k) {
             const Bytes part = k % 2 ? PatternBytes(20000, k) : TextBytes(20000, k);
             b.insert(b.end(), part.begin(), part.end());
         }
         return b;
     }},
};

// Pairs an encoder with the method whose decoder must read its output. The two -lh5- writers share
// one method and one decoder.
struct Writer {
    const char* what;
    const LhaMethod* method;
    std::function<EncodedMember(ByteSource&, ByteSink&)> encode;
};

const Writer kWriters[] = {
    {"-lh5- lazy", &kMethodLh5, [](ByteSource& in, ByteSink& out) { return EncodeMember(kMethodLh5, in, out); }},
    {"-lh5- optimal", &kMethodLh5, [](ByteSource& in, ByteSink& out) { return EncodeOptimal(kMethodLh5, in, out); }},
    {"-lh6-", &kMethodLh6, [](ByteSource& in, ByteSink& out) { return EncodeMember(kMethodLh6, in, out); }},
    {"-lh7-", &kMethodLh7, [](ByteSource& in, ByteSink& out) { return EncodeMember(kMethodLh7, in, out); }},
};

TEST(LhaStream, EveryWriterRoundTripsDataOfEveryShape) {
    for (const Writer& w : kWriters) {
        for (const RoundTripCase& c : kShapes) {
            // The input gets 1 << dictionaryBits, the window of the writer's own method.
            const Bytes data = c.make(size_t{1} << w.method->dictionaryBits);
            MemorySource in(data, 4099);  // odd read sizes
            MemorySink packed;
            // The returned size and CRC must describe the input, and the decoder must reproduce it
            // exactly. The CRC the decoder computes over its output must equal the encoder's.
            const EncodedMember e = w.encode(in, packed);
            EXPECT_EQ(e.originalSize, data.size()) << w.what << ", " << c.what;
            EXPECT_EQ(e.crc, Crc16Of(data)) << w.what << ", " << c.what;
            uint16_t crc = 0;
            EXPECT_EQ(Decode(*w.method, packed.bytes, data.size(), &crc), data) << w.what << ", " << c.what;
            EXPECT_EQ(crc, e.crc) << w.what << ", " << c.what;
            // Byte-at-a-time input exercises the bit reader's slow path.
            EXPECT_EQ(Decode(*w.method, packed.bytes, data.size(), &crc, 1), data) << w.what << ", " << c.what;
        }
    }
}

// Size of EncodeOptimal's output for data given in one unlimited read; used only to compare sizes.
size_t OptimalSize(const LhaMethod& method, const Bytes& data, const OptimalTuning& tuning = OptimalTuning()) {
    MemorySource in(data);
    MemorySink out;
    EncodeOptimal(method, in, out, tuning);
    return out.bytes.size();
}

TEST(LhaStream, LargerDictionariesAndBlockSplitsPayWhereTheyShould) {
    // Text whose repeats lie 20 KiB back: beyond -lh5-'s reach, within -lh6-'s.
    const Bytes unit = TextBytes(20000, 31);
    const Bytes far = Concatenated({unit, PatternBytes(100, 32), unit, PatternBytes(100, 33), unit});
    // The units sit 20100 bytes apart (20000 plus 100 noise bytes), so -lh6- can code the second
    // and third units as copies and must come out under half of -lh5-'s size.
    EXPECT_LT(OptimalSize(kMethodLh6, far) * 2, OptimalSize(kMethodLh5, far));

    // Text and binary-like bytes in turns of 40,000: blocks that follow them are smaller than
    // blocks of the largest size.
    Bytes turns;
    for (uint32_t k = 0; k < 8; ++k) {
        Bytes part = TextBytes(40000, 40 + k);
        // For odd k each byte b becomes b*37+128 modulo 256. Because 37 is odd, this map is
        // one-to-one, so every repeat in the text stays a repeat.
        if (k % 2)
            for (uint8_t& b : part)
                b = static_cast<uint8_t>(b * 37 + 128);  // the same structure in other byte values
        turns.insert(turns.end(), part.begin(), part.end());
    }
    OptimalTuning oneBlock;
    // Both bounds at 1 MiB, more than the 320000 bytes here, make the whole input one block, which
    // the default tuning must beat.
    oneBlock.minBlock = oneBlock.maxBlock = 1u << 20;
    EXPECT_LT(OptimalSize(kMethodLh7, turns), OptimalSize(kMethodLh7, turns, oneBlock));
}

TEST(LhaStream, TheCheapestPathRoundTripsAtEveryTuning) {
    // More than the finder's buffer holds: a block gathered beyond what it keeps would lose data.
    const Bytes data = Concatenated({TextBytes(700000, 51), PatternBytes(100000, 52), TextBytes(600000, 53)});
    OptimalTuning threePasses;
    threePasses.passes = 3;
    OptimalTuning oversized;
    // 4 MiB exceeds the whole 1400000-byte input, so a single block has to hold all of it.
    oversized.minBlock = oversized.maxBlock = 1u << 22;
    OptimalTuning small;  // parts of one chunk, the last one shorter
    small.minBlock = 1;
    small.maxBlock = 5000;
    const struct {
        const char* what;
        OptimalTuning tuning;
    } cases[] = {{"default", OptimalTuning()},
                 {"three passes", threePasses},
                 {"oversized block", oversized},
                 {"small blocks", small}};
    // Each tuning must still round-trip with -lh7- and give matching CRCs; only correctness is
    // checked here, not size.
    for (const auto& c : cases) {
        MemorySource in(data);
        MemorySink packed;
        const EncodedMember e = EncodeOptimal(kMethodLh7, in, packed, c.tuning);
        EXPECT_EQ(e.originalSize, data.size()) << c.what;
        uint16_t crc = 0;
        EXPECT_EQ(Decode(kMethodLh7, packed.bytes, data.size(), &crc), data) << c.what;
        EXPECT_EQ(crc, e.crc) << c.what;
    }
}

// Parsing on a second thread while the next block is gathered must not change a byte.
TEST(LhaStream, TwoThreadsWriteWhatOneWrites) {
    // tuning is taken by value, so setting twoThreads changes only this call's copy. The input
    // comes in 65537-byte reads.
    const auto encode = [](const LhaMethod& method, const Bytes& data, OptimalTuning tuning, bool twoThreads) {
        tuning.twoThreads = twoThreads;
        MemorySource in(data, 65537);
        MemorySink out;
        const EncodedMember e = EncodeOptimal(method, in, out, tuning);
        EXPECT_EQ(e.originalSize, data.size());
        return out.bytes;
    };
    // This is the default largest block, so the inputs below include exactly one block and one
    // block plus a byte.
    const size_t block = OptimalTuning().maxBlock;
    Bytes binary;  // records of counters and flags, as in tables of a program
    for (uint32_t k = 0; binary.size() < 600000; ++k) {
        // Each record is four 32-bit values, 16 bytes, appended until 600000 bytes (37500
        // records). Their byte order is the host's, and both encodings see the same bytes.
        const uint32_t record[4] = {k * 16, k % 7, 0x00400000 + (k % 300) * 4, k % 3 ? 0u : 0xFFFFFFFFu};
        binary.insert(binary.end(), reinterpret_cast<const uint8_t*>(record),
                      reinterpret_cast<const uint8_t*>(record) + sizeof record);
    }
    // Three blocks and 1000 bytes more, so the last block is short.
    const Bytes text = TextBytes(3 * block + 1000, 61);
    const struct {
        const char* what;
        Bytes data;
    } inputs[] = {{"empty", {}},
                  {"one byte", ToBytes("x")},
                  {"exactly one block", Bytes(text.begin(), text.begin() + block)},
                  {"one block and a byte", Bytes(text.begin(), text.begin() + block + 1)},
                  {"text of several blocks", text},
                  {"binary", Concatenated({binary, PatternBytes(50000, 62), binary})}};
    OptimalTuning small;
    small.minBlock = 1;
    small.maxBlock = 5000;
    OptimalTuning threePasses;
    threePasses.passes = 3;
    // For every method and input, the two-thread and one-thread outputs must be equal byte for
    // byte under the default tuning.
    for (const LhaMethod* method : {&kMethodLh5, &kMethodLh6, &kMethodLh7})
        for (const auto& c : inputs)
            EXPECT_EQ(encode(*method, c.data, OptimalTuning(), true), encode(*method, c.data, OptimalTuning(), false))
                << method->name << ", " << c.what;
    // inputs[5] is the binary case. Small blocks and three passes are checked with -lh7- only.
    for (const OptimalTuning& tuning : {small, threePasses})
        for (const Bytes* data : {&text, &inputs[5].data})
            EXPECT_EQ(encode(kMethodLh7, *data, tuning, true), encode(kMethodLh7, *data, tuning, false))
                << "passes " << tuning.passes << ", blocks of " << tuning.maxBlock;
}

// A type of its own, so EXPECT_THROW can tell a stop raised by these test classes from any error
// the encoder throws.
struct Stopped {};

// Throws once more than `limit` bytes have passed; a reader also notes which threads read.
class StoppingSource : public MemorySource {
public:
    StoppingSource(const Bytes& data, size_t limit) : MemorySource(data, 4096), limit_(limit) {}
    // The thread is noted before the read, so a read that throws is recorded too. With 4096-byte
    // reads and a limit of 100000, the 25th read brings the total to 102400 and throws after its
    // bytes were copied out.
    size_t Read(uint8_t* out, size_t n) override {
        readers.push_back(std::this_thread::get_id());
        const size_t got = MemorySource::Read(out, n);
        if ((read_ += got) > limit_) throw Stopped();
        return got;
    }
    std::vector<std::thread::id> readers;

private:
    size_t limit_, read_ = 0;
};

class StoppingSink : public ByteSink {
public:
    explicit StoppingSink(size_t limit) : limit_(limit) {}
    // Bytes are only counted, never kept. The write that takes the total past the limit throws, so
    // a limit of 0 stops the first nonempty write.
    void Write(const uint8_t*, size_t n) override {
        if ((written_ += n) > limit_) throw Stopped();
    }

private:
    size_t limit_, written_ = 0;
};

// A stop from the reading (a progress call that cancels) or from the writing (a full disk, a
// member that grows past its size) ends both stages and reaches the caller, many blocks in.
TEST(LhaStream, AStopOnEitherSideReachesTheCaller) {
    const Bytes data = TextBytes(400000, 63);
    OptimalTuning small;
    // Blocks of at most 8192 bytes, so the limits below are reached several blocks into the run.
    small.maxBlock = 8192;
    // Stops on the writing side after 0, 20000 and 60000 output bytes must end the whole encode
    // with this same Stopped.
    for (const size_t limit : {size_t{0}, size_t{20000}, size_t{60000}}) {
        StoppingSource in(data, SIZE_MAX);
        StoppingSink out(limit);
        EXPECT_THROW(EncodeOptimal(kMethodLh7, in, out, small), Stopped) << "writing, after " << limit;
    }
    // Stops on the reading side after 100000 and 300000 of the 400000 input bytes.
    for (const size_t limit : {size_t{100000}, size_t{300000}}) {
        StoppingSource in(data, limit);
        MemorySink out;
        EXPECT_THROW(EncodeOptimal(kMethodLh7, in, out, small), Stopped) << "reading, after " << limit;
    }
    // Every read, and so every progress call, is made on the caller's thread.
    StoppingSource in(data, SIZE_MAX);
    MemorySink out;
    // A full run with no stop: the number of reads made on this thread must equal the number of
    // all reads.
    EncodeOptimal(kMethodLh7, in, out, small);
    EXPECT_EQ(std::count(in.readers.begin(), in.readers.end(), std::this_thread::get_id()),
              static_cast<ptrdiff_t>(in.readers.size()));
}

TEST(Lh5Stream, CompressesTextAndDecodesWithoutRoomForMore) {
    const Bytes text = TextBytes(200000, 9);
    // CompressLh5 must pack this text to under a third of its 200000 bytes.
    const Bytes packed = CompressLh5(text);
    EXPECT_LT(packed.size(), text.size() / 3);
    // Decoding stops at the declared size even when the stream could go on.
    uint16_t crc = 0;
    // Asking for 1000 bytes of a 200000-byte stream must return exactly its first 1000 bytes.
    const Bytes head = Decode(kMethodLh5, packed, 1000, &crc);
    EXPECT_EQ(head, Bytes(text.begin(), text.begin() + 1000));
}

// Returns the code of the LhaError that Decode threw, or 0 when decoding went through.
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
    // The stream is cut to 0, 1 or 5 bytes, to half, or to 40 bytes short of its end. Each is
    // decoded against the full declared size and must be reported as kLhaHeaderBroken.
    for (size_t keep : {size_t{0}, size_t{1}, size_t{5}, packed.size() / 2, packed.size() - 40})
        EXPECT_EQ(DecodeFailure(kMethodLh5, Bytes(packed.begin(), packed.begin() + keep), text.size()),
                  kLhaHeaderBroken)
            << keep;
    // A stored member declared as 4 bytes with only 3 present fails with the same code.
    EXPECT_EQ(DecodeFailure(kMethodLh0, ToBytes("abc"), 4), kLhaHeaderBroken);
}

// 32 zero bits follow the caller's bits, so a table is refused for its content and not because the
// stream ran out.
Bytes Stream(const std::function<void(BitWriter&)>& write) {
    MemorySink sink;
    BitWriter out(sink);
    write(out);
    out.Put(32, 0);
    out.Finish();
    return sink.bytes;
}

// Each stream opens with a 16-bit count of codes in the block, then the fields the case names, one
// of them out of range.
TEST(Lh5Stream, ImpossibleTablesAreRefused) {
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"a block of no codes", Stream([](BitWriter& o) { o.Put(16, 0); })},
        {"pre-tree length over 16", Stream([](BitWriter& o) {
             o.Put(16, 1);
             // The pre-tree count is 19, and its first length uses the 3-bit field's top value, 7,
             // extended by a run of 1 bits.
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
             // A count of 0 with the single literal 'a' makes a valid literal table, so only the
             // 4-bit position count of 15 is wrong.
             o.Put(16, 1), o.Put(5, 0), o.Put(5, 0), o.Put(9, 0), o.Put(9, 'a'), o.Put(4, 15);
         })},
        {"over-full literal table", Stream([](BitWriter& o) {
             // A count of 0 followed by one symbol gives a pre-tree of that symbol alone, so every
             // literal length decoded through it is that symbol's length.
             o.Put(16, 1), o.Put(5, 0), o.Put(5, 3);  // every pre-tree code is "length 1"
             o.Put(9, 3);                             // three lengths of 1
         })},
    };
    // Every case, decoded against a declared size of 10, must fail with kLhaHuffmanCode.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeFailure(kMethodLh5, c.stream, 10), kLhaHuffmanCode) << c.what;
}

TEST(Lh5Stream, AllMethodsShareTheDecoderWithTheirOwnPositionTables) {
    // A single-symbol block: literal 'q' five times, in the -lh7- layout (5-bit position count).
    const Bytes stream = Stream([](BitWriter& o) {
        // A block of 5 codes. The pre-tree is count 0 with symbol 0, and the literal table is
        // count 0 with 'q'. Then come a 5-bit position count of 0 and a 5-bit position symbol of
        // 0.
        o.Put(16, 5), o.Put(5, 0), o.Put(5, 0), o.Put(9, 0), o.Put(9, 'q'), o.Put(5, 0), o.Put(5, 0);
    });
    uint16_t crc = 0;
    EXPECT_EQ(Decode(kMethodLh7, stream, 5, &crc), ToBytes("qqqqq"));
    // -lh6- reads the same stream to the same result, so it uses the 5-bit position count field as
    // well.
    EXPECT_EQ(Decode(kMethodLh6, stream, 5, &crc), ToBytes("qqqqq"));
    // crc here holds the result of the -lh6- call.
    EXPECT_EQ(crc, Crc16Of(ToBytes("qqqqq")));
}

}  // namespace
}  // namespace kagiroku::test
