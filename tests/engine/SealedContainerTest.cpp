// Format 2: round trips around the chunk size, tampering, passwords, names,
// hostile headers, and what format-1 readers make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ContainerFixture.h"
#include "TestFiles.h"
#include "engine/format1/Container.h"
#include "engine/format2/SealedContainer.h"
#include "engine/testing/SealedTesting.h"
#include "engine/format/Crc32.h"
#include "engine/format/ImageBounds.h"
#include "engine/format/StoredName.h"

namespace kagiroku {
namespace {

using test::Bytes;

// The lowest cost keeps the tests fast; the format does not change with it.
constexpr int TestLogN = KR2_LOGN_MIN;
// The correct password for every container sealed here; the wrong-password test changes only its
// last letter's case.
const std::string Password = "correct horse";

// Serves a caller-owned byte vector in order, and returns zero once every byte has been handed
// out; the vector must outlive the source, since only a reference is kept.
class VectorSource : public ByteSource {
public:
    explicit VectorSource(const Bytes& bytes) : bytes_(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        // Short reads on purpose, as a pipe gives them.
        const std::size_t n = std::min({count, bytes_.size() - at_, std::size_t{40000}});
        // n is capped by the bytes left, so at_ never passes the end, and a read at the end copies
        // nothing and returns 0.
        std::copy(bytes_.begin() + at_, bytes_.begin() + at_ + n, buffer);
        at_ += n;
        return n;
    }

private:
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

// Keeps every write, appended in call order, in the public bytes field for the tests to compare.
class VectorSink : public ByteSink {
public:
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    Bytes bytes;
};

// A fixed salt and nonce prefix make two seals of the same plaintext, name and cost give identical
// bytes, which lets the stream and file writers be compared byte for byte.
const std::uint8_t FixedSalt[KR2_SALT_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::uint8_t FixedPrefix[KR2_NONCE_PREFIX_SIZE] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};

// Each test gets its own temporary folder, dir_, where sources, containers and restored files all
// live.
class SealedContainer : public ::testing::Test {
protected:
    // Writes `plain` as source.bin and seals it to box.kgr; returns the container path.
    std::string Seal(const Bytes& plain, bool executable = false, const std::string& name = "source.bin") {
        // The source is written under the given name, so names outside ASCII go through the real
        // path handling.
        const std::string source = dir_ / name;
        test::WriteFileBytes(source, plain);
        // An executable seal goes to box.exe, so both kinds can sit side by side without one
        // replacing the other.
        const std::string output = dir_ / (executable ? "box.exe" : "box.kgr");
        SealOptions options;
        options.logN = TestLogN;
        options.executable = executable;
        const EngineResult r = EncryptSealed(source, output, Password, options, false);
        EXPECT_EQ(r.status, EngineStatus::Ok);
        // The source is removed because a restore writes source.bin back into the same folder, and
        // an existing file there would be refused as OutputExists.
        test::RemoveFile(source);
        return output;
    }
    // original changed, as box.kgr, restored: the bytes changed and what the restore says.
    EngineResult RestoreChanged(const Bytes& original, const std::function<void(Bytes&)>& change, Bytes& bytes) {
        // bytes receives the changed copy so the caller can check reported offsets and dataEnd
        // against its length.
        bytes = original;
        change(bytes);
        test::WriteFileBytes(dir_ / "box.kgr", bytes);
        // Always box.kgr in dir_, overwritten per case; the final false means an existing output
        // is not replaced, as NeverReplacesAFileWithoutLeave shows.
        return DecryptSealed(dir_ / "box.kgr", Password, "", false);
    }
    // Everything in the folder but the container itself.
    std::vector<std::string> OthersThan(const std::string& container) {
        std::vector<std::string> names;
        // Snapshot entries are keyed by name, and the full path is compared, so only the container
        // itself is left out.
        for (const auto& entry : test::TakeSnapshot(dir_.Path()))
            if (dir_ / entry.first != container) names.push_back(entry.first);
        return names;
    }
    test::TempFolder dir_;
};

// Sizes sit on both sides of one chunk and of eight-chunk multiples, plus empty and one-byte
// inputs, so every way the last chunk can end is restored.
TEST_F(SealedContainer, RestoresEverySizeAroundTheChunkAndBatchBoundaries) {
    const std::size_t chunk = KR2_CHUNK_SIZE;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, chunk - 1, chunk, chunk + 1, 2 * chunk,
                                   8 * chunk - 1, 8 * chunk, 8 * chunk + 1, 16 * chunk + 1, 33 * chunk + 7}) {
        SCOPED_TRACE(size);
        // The size is also the pattern seed, so each size's plaintext differs and a stale file
        // cannot pass for a fresh one.
        const Bytes plain = test::PatternBytes(size, static_cast<std::uint32_t>(size));
        for (const bool executable : {false, true}) {
            const std::string box = Seal(plain, executable);
            SealedHeaderInfo info;
            ASSERT_EQ(ReadSealedHeader(box, info).status, EngineStatus::Ok);
            EXPECT_EQ(info.plainSize, static_cast<int64_t>(size));
            EXPECT_EQ(info.executable, executable);
            // The probe must report the stored name and the same size the clear header gives.
            const EngineResult probe = ProbeSealed(box, Password);
            EXPECT_EQ(probe.status, EngineStatus::Ok);
            EXPECT_EQ(probe.name, "source.bin");
            EXPECT_EQ(probe.size, static_cast<int64_t>(size));
            const EngineResult r = DecryptSealed(box, Password, "", false);
            ASSERT_EQ(r.status, EngineStatus::Ok);
            // The restore lands beside the container under the stored name, since the empty third
            // argument names no other output.
            EXPECT_EQ(r.outputPath, dir_ / "source.bin");
            EXPECT_EQ(test::ReadFileBytes(dir_ / "source.bin"), plain);
            // Both are removed so the next pass starts with an empty folder; otherwise the restore
            // would meet an existing source.bin.
            std::remove((dir_ / "source.bin").c_str());
            std::remove(box.c_str());
        }
    }
}

// Sealing from a stream and from a file, with the same salt, prefix, name and cost, must give
// identical bytes, and the stream reader must restore them.
TEST_F(SealedContainer, StreamsGiveTheSameBytesAsFiles) {
    // One piece of chunks; two, the last one whole; three, the last one short.
    for (const std::size_t size : {3 * KR2_CHUNK_SIZE + 11, 32 * KR2_CHUNK_SIZE, 40 * KR2_CHUNK_SIZE + 5}) {
        SCOPED_TRACE(size);
        const Bytes plain = test::PatternBytes(size, 7);
        // The source hands out at most 40000 bytes per read, so pieces are filled across several
        // short reads.
        VectorSource in(plain);
        VectorSink sealed;
        ASSERT_EQ(SealStreamWith(in, sealed, Password, "p.bin", TestLogN, FixedSalt, FixedPrefix, "").status,
                  EngineStatus::Ok);

        test::WriteFileBytes(dir_ / "p.bin", plain);
        SealOptions options;
        options.logN = TestLogN;
        // Removes the previous size's p.kgr, so every pass seals into a folder without an old
        // output.
        std::remove((dir_ / "p.kgr").c_str());
        ASSERT_EQ(
            EncryptSealedWith(dir_ / "p.bin", dir_ / "p.kgr", Password, options, false, FixedSalt, FixedPrefix).status,
            EngineStatus::Ok);
        // Identical inputs and fixed randomness leave no room for any byte to differ.
        EXPECT_EQ(test::ReadFileBytes(dir_ / "p.kgr"), sealed.bytes);

        VectorSource back(sealed.bytes);
        VectorSink restored;
        // The name comes back from the encrypted name block, not from any file on disk.
        const EngineResult r = OpenStream(back, restored, Password);
        EXPECT_EQ(r.status, EngineStatus::Ok);
        EXPECT_EQ(r.name, "p.bin");
        EXPECT_EQ(restored.bytes, plain);
    }
}

// A program with a header's copy inside: a whole header of another
// container, its check value made to match.
std::string ProgramWithAHeaderCopy(const Bytes& other) {
    // The header copy is placed at offset 600 inside a PE image, so the program holds a complete
    // header that is not the container's own.
    std::string image = test::PeImage();
    image.replace(600, KR2_CLEAR_HEADER_SIZE, reinterpret_cast<const char*>(other.data()), KR2_CLEAR_HEADER_SIZE);
    // One salt bit flipped makes the copy differ from the real header, so a reader that took it
    // would fail.
    image[600 + KR2_SALT_OFFSET] ^= 1;
    // The check value is recomputed over every byte before its own field and stored lowest byte
    // first, so the copy passes the header check as a real header would.
    const unsigned long check =
        kr_crc32(reinterpret_cast<const unsigned char*>(image.data()) + 600, KR2_HEADER_CHECK_OFFSET);
    for (int i = 0; i < KR2_HEADER_CHECK_SIZE; ++i)
        image[600 + KR2_HEADER_CHECK_OFFSET + i] = static_cast<char>(check >> (8 * i));
    return image;
}

// An executable container through a pipe. Behind a program whose own
// headers give its size (a PE image), the container is found where a file's
// is: a damaged header is told as damage, a header's copy inside the program
// does not mislead, the end is judged by the image's size. Behind a program
// of another make the header is found by content (not fooled by the magic
// inside the program) and the trailer is checked.
TEST_F(SealedContainer, StreamsTakeExecutableContainers) {
    // One whole chunk and five bytes more, so the container has a full first chunk and a short
    // last one.
    const Bytes plain = test::PatternBytes(KR2_CHUNK_SIZE + 5, 4);
    VectorSource in(plain);
    // Sealed without a program in front; only its header is used, to plant the copy inside the
    // second program.
    VectorSink alone;
    ASSERT_EQ(SealStreamWith(in, alone, Password, "p.bin", TestLogN, FixedSalt, FixedPrefix, "").status,
              EngineStatus::Ok);
    // A program that a size taken from PE headers cannot describe, carrying text that the search
    // for the header must pass over.
    const std::string otherMake = "MZ program that names KAGIROKU" + std::string(1, '\x02') + std::string(100, 'x');
    const std::string stubs[] = {otherMake, ProgramWithAHeaderCopy(alone.bytes)};
    using S = EngineStatus;
    // Each case has an expected status for each kind of program, since only the PE image lets the
    // reader judge the end by the image's size.
    struct Case {
        const char* what;
        std::function<void(Bytes&, std::size_t header)> change;
        EngineStatus otherMake, byHeaders;
        bool asFromAFile;  // behind a PE image, the file's reader answers alike
    } cases[] = {
        {"as written", [](Bytes&, std::size_t) {}, S::Ok, S::Ok, true},
        {"trailer naming another size", [](Bytes& b, std::size_t) { b.back() ^= 1; }, S::Damaged, S::ExecutableEnd,
         false},
        {"no program in front", [](Bytes& b, std::size_t) { b[0] = 'X'; }, S::NotContainer, S::NotContainer, false},
        {"header damaged", [](Bytes& b, std::size_t header) { b[header + KR2_SALT_OFFSET] ^= 1; }, S::NotContainer,
         S::HeaderDamaged, true},
    };
    for (const std::string& stub : stubs) {
        // Told apart by address: the first element is the program of another make, the second the
        // PE image holding a header copy.
        const bool byHeaders = &stub != &stubs[0];
        SCOPED_TRACE(byHeaders ? "PE image" : "program of another make");
        VectorSource again(plain);
        VectorSink sealed;
        ASSERT_EQ(SealStreamWith(again, sealed, Password, "p.bin", TestLogN, FixedSalt, FixedPrefix, stub).status,
                  EngineStatus::Ok);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Bytes bytes = sealed.bytes;
            // The container begins right after the program, so the program's length is the
            // header's offset.
            c.change(bytes, stub.size());
            VectorSource back(bytes);
            VectorSink restored;
            const EngineResult r = OpenStream(back, restored, Password);
            const EngineStatus expected = byHeaders ? c.byHeaders : c.otherMake;
            EXPECT_EQ(r.status, expected);
            // Output is compared only where success is expected; for refusals only the status is
            // checked.
            if (expected == EngineStatus::Ok) {
                EXPECT_EQ(r.name, "p.bin");
                EXPECT_EQ(restored.bytes, plain);
            }
            // Only the PE image cases marked as matching a file are also restored from disk, to
            // show the file reader answers the same.
            if (byHeaders && c.asFromAFile) {
                test::WriteFileBytes(dir_ / "p.exe", bytes);
                EXPECT_EQ(DecryptSealedTo(dir_ / "p.exe", Password, restored).status, expected) << "from the file";
            }
        }
    }
}

// The read callback for kr_executable_end over an in-memory file: it returns 1 after copying all n
// bytes at offset, and 0 when any part falls outside; offset is checked first so the subtraction
// cannot wrap. For a 10-byte file, offset 8 with n 3 gives 2 < 3, so 0.
int ReadFromBytes(void* context, uint64_t offset, unsigned char* bytes, uint32_t n) {
    const Bytes& file = *static_cast<const Bytes*>(context);
    if (offset > file.size() || file.size() - offset < n) return 0;
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), n, bytes);
    return 1;
}

// A damaged end through a pipe: judged once the stream ends, as the file's
// own bounds judge it (kind, place, bytes appended), with a wrong password too.
TEST_F(SealedContainer, StreamsJudgeAnExecutablesEndAsItsFileIsJudged) {
    // Two whole chunks and 77 bytes, behind a PE image, so the end can be judged by the image's
    // size.
    const Bytes plain = test::PatternBytes(2 * KR2_CHUNK_SIZE + 77, 6);
    VectorSource in(plain);
    VectorSink sealed;
    ASSERT_EQ(SealStreamWith(in, sealed, Password, "p.bin", TestLogN, FixedSalt, FixedPrefix, test::PeImage()).status,
              EngineStatus::Ok);
    // cut and add build changes that drop n bytes from the end or append n bytes, so each case
    // states only its count.
    auto cut = [](std::size_t n) { return [n](Bytes& b) { b.resize(b.size() - n); }; };
    auto add = [](std::size_t n) { return [n](Bytes& b) { b.insert(b.end(), n, 'Z'); }; };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        DamageKind damage;
    } cases[] = {
        {"cut 1", cut(1), DamageKind::CutShort},
        {"cut 30", cut(30), DamageKind::CutShort},
        {"cut 200", cut(200), DamageKind::CutShort},
        {"1 appended", add(1), DamageKind::BytesAppended},
        {"100 appended", add(100), DamageKind::BytesAppended},
        {"trailer changed", [](Bytes& b) { b[b.size() - 2] ^= 0x35; }, DamageKind::Changed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = sealed.bytes;
        c.change(bytes);
        uint32_t image = 0;
        uint64_t at = 0, count = 0;
        // The file's own bounds check runs on the same bytes first; it must find the end out of
        // place, and its place and count are what the stream must report.
        ASSERT_NE(kr_executable_end(ReadFromBytes, &bytes, bytes.size(), &image, &at, &count), KR_END_IN_PLACE);
        // The end is judged the same with a wrong password, so its damage is told before any
        // password matters.
        for (const std::string& password : {std::string(Password), std::string("wrong password")}) {
            VectorSource back(bytes);
            VectorSink restored;
            const EngineResult r = OpenStream(back, restored, password);
            EXPECT_EQ(r.status, EngineStatus::ExecutableEnd) << password;
            EXPECT_EQ(r.damage, c.damage);
            EXPECT_EQ(r.offset, static_cast<int64_t>(at));
            EXPECT_EQ(r.appended, static_cast<int64_t>(count));
        }
    }
}

// Offsets inside a plain container of two full chunks and a short third.
struct Tamper {
    const char* what;
    std::function<void(Bytes&)> change;
    EngineStatus status;
    DamageKind damage;
    int64_t at;  // -1: not checked
    // Defaults to None, so cases that are not header damage leave it out.
    HeaderField field = HeaderField::None;
};

constexpr int64_t NameBlock = 64 + 16;  // "source.bin" pads to 64 bytes
// The first sealed chunk starts right after the clear header and the name block.
constexpr int64_t FirstChunk = KR2_CLEAR_HEADER_SIZE + NameBlock;
// The on-disk size of one whole sealed chunk, so chunk k starts at FirstChunk + k * Sealed.
constexpr int64_t Sealed = KR2_SEALED_CHUNK_SIZE;

// A change to the clear header with its check value made to match, as a
// writer of that header would have made it.
std::function<void(Bytes&)> Rechecked(std::function<void(Bytes&)> change) {
    // The change runs first, then the check value is recomputed over every byte before its field
    // and stored lowest byte first, so the header passes its check and the reader has to judge the
    // changed field itself.
    return [change](Bytes& b) {
        change(b);
        const unsigned long check = kr_crc32(b.data(), KR2_HEADER_CHECK_OFFSET);
        for (int i = 0; i < KR2_HEADER_CHECK_SIZE; ++i)
            b[KR2_HEADER_CHECK_OFFSET + i] = static_cast<std::uint8_t>(check >> (8 * i));
    };
}

TEST_F(SealedContainer, RefusesEveryTamperingAndLeavesNothing) {
    const Bytes plain = test::PatternBytes(2 * KR2_CHUNK_SIZE + 100, 3);
    // The container is sealed once; every case restores from a fresh copy of these bytes.
    const Bytes original = test::ReadFileBytes(Seal(plain));
    // XOR with 1 always changes the byte, so no flip can leave the file as it was.
    auto flip = [](int64_t at) { return [at](Bytes& b) { b[static_cast<std::size_t>(at)] ^= 0x01; }; };
    // Writes a value into one header byte and then fixes the check value, as a writer with other
    // rules would.
    auto set = [](int offset, int value) {
        return Rechecked([=](Bytes& b) { b[offset] = static_cast<std::uint8_t>(value); });
    };
    const auto none = DamageKind::None;
    // A cut at a chunk boundary leaves the second chunk last without its being sealed as last, so
    // that chunk is told; a cut inside a chunk or a tag is told as a change to that chunk.
    const Tamper cases[] = {
        {"magic", flip(0), EngineStatus::NotContainer, none, -1},
        {"version 3", [](Bytes& b) { b[KR2_VERSION_OFFSET] = 3; }, EngineStatus::NewerVersion, none, -1},
        {"version 1", [](Bytes& b) { b[KR2_VERSION_OFFSET] = 1; }, EngineStatus::HeaderDamaged, none, -1,
         HeaderField::Version},
        // Every byte the check value covers: damage, never a wrong password.
        {"flags", flip(KR2_FLAGS_OFFSET), EngineStatus::HeaderDamaged, none, -1, HeaderField::Checksum},
        {"logN", flip(KR2_LOGN_OFFSET), EngineStatus::HeaderDamaged, none, -1, HeaderField::Checksum},
        {"salt", flip(KR2_SALT_OFFSET + 5), EngineStatus::HeaderDamaged, none, -1, HeaderField::Checksum},
        {"nonce prefix", flip(KR2_NONCE_PREFIX_OFFSET), EngineStatus::HeaderDamaged, none, -1, HeaderField::Checksum},
        {"name block size", flip(KR2_NAME_BLOCK_SIZE_OFFSET), EngineStatus::HeaderDamaged, none, -1,
         HeaderField::Checksum},
        {"commitment", flip(KR2_COMMITMENT_OFFSET + 31), EngineStatus::HeaderDamaged, none, -1, HeaderField::Checksum},
        {"check value", flip(KR2_HEADER_CHECK_OFFSET + 3), EngineStatus::HeaderDamaged, none, -1,
         HeaderField::Checksum},
        {"header cut short", [](Bytes& b) { b.resize(KR2_CLEAR_HEADER_SIZE - 1); }, EngineStatus::HeaderDamaged, none,
         -1, HeaderField::CutShort},
        // Fields as a writer with other rules would set them, check value and all.
        {"flags set", set(KR2_FLAGS_OFFSET, 1), EngineStatus::NewerVersion, none, -1},
        {"logN below floor", set(KR2_LOGN_OFFSET, KR2_LOGN_MIN - 1), EngineStatus::UnsupportedParameters, none, -1},
        {"logN above ceiling", set(KR2_LOGN_OFFSET, 40), EngineStatus::UnsupportedParameters, none, -1},
        {"r", set(KR2_R_OFFSET, 16), EngineStatus::UnsupportedParameters, none, -1},
        {"p", set(KR2_P_OFFSET, 2), EngineStatus::UnsupportedParameters, none, -1},
        {"logN raised", set(KR2_LOGN_OFFSET, TestLogN + 1), EngineStatus::WrongPassword, none, -1},
        // Random bytes rewritten: flipped, so that the change never leaves them as they were.
        {"salt rewritten", Rechecked(flip(KR2_SALT_OFFSET)), EngineStatus::WrongPassword, none, -1},
        {"name block size off the grid", set(KR2_NAME_BLOCK_SIZE_OFFSET, NameBlock + 1), EngineStatus::HeaderDamaged,
         none, -1, HeaderField::NameBlockSize},
        {"name block size on the grid", set(KR2_NAME_BLOCK_SIZE_OFFSET, NameBlock + 64), EngineStatus::HeaderDamaged,
         none, -1, HeaderField::NameBlock},
        {"nonce prefix rewritten", Rechecked(flip(KR2_NONCE_PREFIX_OFFSET)), EngineStatus::HeaderDamaged, none, -1,
         HeaderField::NameBlock},
        {"name block", flip(KR2_CLEAR_HEADER_SIZE + 3), EngineStatus::HeaderDamaged, none, -1, HeaderField::NameBlock},
        {"name tag", flip(FirstChunk - 1), EngineStatus::HeaderDamaged, none, -1, HeaderField::NameBlock},
        {"body byte", flip(FirstChunk + Sealed + 5), EngineStatus::Damaged, DamageKind::Changed, FirstChunk + Sealed},
        {"chunk tag", flip(FirstChunk + Sealed - 1), EngineStatus::Damaged, DamageKind::Changed, FirstChunk},
        {"last chunk", flip(FirstChunk + 2 * Sealed + 1), EngineStatus::Damaged, DamageKind::Changed,
         FirstChunk + 2 * Sealed},
        {"cut at a chunk boundary", [](Bytes& b) { b.resize(FirstChunk + 2 * Sealed); }, EngineStatus::Damaged,
         DamageKind::CutShort, FirstChunk + Sealed},
        {"cut inside a chunk", [](Bytes& b) { b.resize(FirstChunk + Sealed + 500); }, EngineStatus::Damaged,
         DamageKind::Changed, FirstChunk + Sealed},
        {"cut inside a tag", [](Bytes& b) { b.resize(b.size() - 3); }, EngineStatus::Damaged, DamageKind::Changed,
         FirstChunk + 2 * Sealed},
        {"cut to the name block", [](Bytes& b) { b.resize(FirstChunk); }, EngineStatus::Damaged, DamageKind::CutShort,
         FirstChunk},
        {"cut inside the first tag", [](Bytes& b) { b.resize(FirstChunk + 15); }, EngineStatus::Damaged,
         DamageKind::CutShort, FirstChunk},
        {"chunks swapped",
         [](Bytes& b) {
             // The first two chunks trade places; the first chunk in place fails, so damage is
             // told at FirstChunk.
             std::swap_ranges(b.begin() + FirstChunk, b.begin() + FirstChunk + Sealed, b.begin() + FirstChunk + Sealed);
         },
         EngineStatus::Damaged, DamageKind::Changed, FirstChunk},
        {"chunk appended",
         [](Bytes& b) {
             // A copy of the first chunk goes after the short last chunk; the damage is told at
             // the start of that last chunk, as for a single trailing byte.
             Bytes copy(b.begin() + FirstChunk, b.begin() + FirstChunk + Sealed);
             b.insert(b.end(), copy.begin(), copy.end());
         },
         EngineStatus::Damaged, DamageKind::Changed, FirstChunk + 2 * Sealed},
        {"trailing bytes", [](Bytes& b) { b.push_back(0); }, EngineStatus::Damaged, DamageKind::Changed,
         FirstChunk + 2 * Sealed},
    };
    for (const Tamper& t : cases) {
        SCOPED_TRACE(t.what);
        Bytes bytes;
        // Every case writes box.kgr afresh over the previous case's file.
        const EngineResult r = RestoreChanged(original, t.change, bytes);
        EXPECT_EQ(r.status, t.status);
        EXPECT_EQ(r.damage, t.damage);
        EXPECT_EQ(r.headerField, t.field);
        // Where an offset is expected, dataEnd must also equal the changed file's length.
        if (t.at >= 0) {
            EXPECT_EQ(r.offset, t.at);
            EXPECT_EQ(r.dataEnd, static_cast<int64_t>(bytes.size()));
        }
        // A refused restore must leave no output, whole or partial, in the folder.
        EXPECT_EQ(OthersThan(dir_ / "box.kgr"), std::vector<std::string>());
    }
}

TEST_F(SealedContainer, AFileTellsTheFirstDamageAsAStreamDoes) {
    // Chunks are opened many to a piece, two pieces at once: the first damage
    // in the file is the one told, wherever the pieces after it stand.
    constexpr int64_t Chunks = 40;  // three pieces, the last one short
    // Forty chunks minus nine bytes: chunks 0 to 38 are whole and chunk 39 is short; with sixteen
    // chunks to a piece, pieces start at chunks 0, 16 and 32.
    const Bytes original = test::ReadFileBytes(Seal(test::PatternBytes(Chunks * KR2_CHUNK_SIZE - 9, 8)));
    // Flips bit 4 of byte 7 in the given chunk, so each flip lands inside that chunk's sealed
    // bytes.
    auto flip = [](int64_t chunk) {
        return [chunk](Bytes& b) { b[static_cast<std::size_t>(FirstChunk + chunk * Sealed + 7)] ^= 0x10; };
    };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        DamageKind damage;
        int64_t chunk;  // the one told; -1: as the stream tells it
    };
    // Where two chunks are damaged, the earlier is told even when it lies in another piece.
    // Cutting to 34 chunks leaves chunk 33 last without its being sealed as last, so it is told as
    // cut short. The appended copy is the file's last Sealed bytes, the last nine of chunk 38 and
    // all of the short chunk 39, and it is told as the stream tells it.
    const Case cases[] = {
        {"last piece", flip(35), DamageKind::Changed, 35},
        {"two pieces", [&](Bytes& b) { flip(20)(b), flip(35)(b); }, DamageKind::Changed, 20},
        {"first piece and the last", [&](Bytes& b) { flip(15)(b), flip(32)(b); }, DamageKind::Changed, 15},
        {"cut in the last piece", [](Bytes& b) { b.resize(FirstChunk + 34 * Sealed); }, DamageKind::CutShort, 33},
        {"a piece's first chunks swapped",
         [](Bytes& b) {
             // Chunks 16 and 17 begin the second piece; swapping them makes chunk 16 the first to
             // fail.
             std::swap_ranges(b.begin() + FirstChunk + 16 * Sealed, b.begin() + FirstChunk + 17 * Sealed,
                              b.begin() + FirstChunk + 17 * Sealed);
         },
         DamageKind::Changed, 16},
        {"a chunk appended", [](Bytes& b) { b.insert(b.end(), b.end() - Sealed, b.end()); }, DamageKind::Changed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes;
        const EngineResult file = RestoreChanged(original, c.change, bytes);
        VectorSource in(bytes);
        VectorSink out;
        // The same changed bytes through the stream reader, whose answer the file's must match
        // field by field.
        const EngineResult stream = OpenStream(in, out, Password);
        EXPECT_EQ(file.status, EngineStatus::Damaged);
        EXPECT_EQ(file.damage, c.damage);
        if (c.chunk >= 0) {
            EXPECT_EQ(file.offset, FirstChunk + c.chunk * Sealed);
        }
        EXPECT_EQ(file.status, stream.status);
        EXPECT_EQ(file.damage, stream.damage);
        EXPECT_EQ(file.offset, stream.offset);
        // Both readers must have verified up to the same place, not only failed at the same chunk.
        EXPECT_EQ(file.verifiedEnd, stream.verifiedEnd);
        EXPECT_EQ(OthersThan(dir_ / "box.kgr"), std::vector<std::string>());
    }
}

TEST_F(SealedContainer, TellsACutAfterTheLastChunkFromDataBehindIt) {
    // Exactly three whole chunks, so the third is full and sealed as last.
    const Bytes plain = test::PatternBytes(3 * KR2_CHUNK_SIZE, 5);
    const Bytes original = test::ReadFileBytes(Seal(plain));
    // Two whole chunks remain: the second was not sealed as the last.
    Bytes cut(original.begin(), original.begin() + FirstChunk + 2 * Sealed);
    VectorSource in(cut);
    VectorSink out;
    // Cut after two chunks: the second is whole but was not sealed as last, so it fails and is
    // told as cut short.
    EngineResult r = OpenStream(in, out, Password);
    EXPECT_EQ(r.status, EngineStatus::Damaged);
    EXPECT_EQ(r.damage, DamageKind::CutShort);
    // Only verified chunks went out, and not the one that failed; the result
    // says how many bytes that was, where the data ends and how far it verified.
    EXPECT_EQ(out.bytes, Bytes(plain.begin(), plain.begin() + KR2_CHUNK_SIZE));
    // One chunk of plaintext was written, the first chunk only.
    EXPECT_EQ(r.size, KR2_CHUNK_SIZE);
    EXPECT_EQ(r.offset, FirstChunk + Sealed);
    EXPECT_EQ(r.dataEnd, static_cast<int64_t>(cut.size()));
    EXPECT_EQ(r.verifiedEnd, static_cast<int64_t>(cut.size()));

    // A whole chunk sealed as another container's last chunk, after our last one.
    Bytes extended = original;
    // Plain is exactly three chunks, so the last Sealed bytes are the whole final chunk; the copy
    // is a valid last chunk behind the real one and is told as bytes appended at the original's
    // end.
    extended.insert(extended.end(), original.end() - Sealed, original.end());
    VectorSource in2(extended);
    VectorSink out2;
    r = OpenStream(in2, out2, Password);
    EXPECT_EQ(r.status, EngineStatus::Damaged);
    EXPECT_EQ(r.damage, DamageKind::BytesAppended);
    EXPECT_EQ(r.offset, static_cast<int64_t>(original.size()));
}

TEST_F(SealedContainer, AWrongPasswordIsToldApartAndWritesNothing) {
    const std::string box = Seal(test::PatternBytes(1000, 1));
    // The password differs only in the case of its last letter.
    const EngineResult r = DecryptSealed(box, "correct horsE", "", false);
    EXPECT_EQ(r.status, EngineStatus::WrongPassword);
    // An empty password is told as wrong on the probe too.
    EXPECT_EQ(ProbeSealed(box, "").status, EngineStatus::WrongPassword);
    EXPECT_EQ(OthersThan(box), std::vector<std::string>());
}

TEST_F(SealedContainer, KeepsNamesOutsideShiftJis) {
    // Accented Latin, Chinese and a name written as escaped bytes; each must come back under the
    // same name.
    for (const std::string name : {"café.txt", "naïve résumé.pdf", "文件.txt", "\xF0\x9F\x94\x91.key"}) {
        SCOPED_TRACE(name);
        const Bytes plain = test::PatternBytes(50, 9);
        const std::string box = Seal(plain, false, name);
        const EngineResult r = DecryptSealed(box, Password, "", false);
        ASSERT_EQ(r.status, EngineStatus::Ok);
        // The restored file is found under the exact name that was sealed.
        EXPECT_EQ(test::ReadFileBytes(dir_ / name), plain);
        test::RemoveFile(dir_ / name);
        test::RemoveFile(box);
    }
}

TEST_F(SealedContainer, RefusesUnsafeNamesAndPasswordsBeforeWriting) {
    // a.txt exists so that refusals of the password and cost are not masked by a missing source.
    test::WriteFileBytes(dir_ / "a.txt", test::ToBytes("x"));
    SealOptions options;
    options.logN = TestLogN;
    struct Case {
        std::string name, password;
        int logN;
        EngineStatus status;
        int nameStatus;
    } cases[] = {
        {"..", Password, TestLogN, EngineStatus::NameRefused, KR_NAME_DOTS},
        {"a\nb", Password, TestLogN, EngineStatus::NameRefused, KR_NAME_CONTROL},
        {"a\\b", Password, TestLogN, EngineStatus::NameRefused, KR_NAME_SEPARATOR},
        {std::string(KR2_MAX_NAME + 1, 'n'), Password, TestLogN, EngineStatus::NameRefused, KR_NAME_TOO_LONG},
        // The same file on every system, or not written.
        {"a<b>c", Password, TestLogN, EngineStatus::NameRefused, KR_NAME_RESERVED},
        {"COM\xc2\xb9", Password, TestLogN, EngineStatus::NameRefused, KR_NAME_DEVICE},
        {" CON", Password, TestLogN, EngineStatus::NameRefused, KR_NAME_DEVICE},
        {"a.txt", "", TestLogN, EngineStatus::PasswordLength, KR_NAME_OK},
        {"a.txt", std::string(256, 'p'), TestLogN, EngineStatus::PasswordLength, KR_NAME_OK},
        {"a.txt", "\xFF\xFE", TestLogN, EngineStatus::PasswordNotStorable, KR_NAME_OK},
        {"a.txt", Password, KR2_LOGN_MAX + 1, EngineStatus::UnsupportedParameters, KR_NAME_OK},
    };
    // One options object is reused, so each case sets both storedName and logN.
    for (const Case& c : cases) {
        options.storedName = c.name;
        options.logN = c.logN;
        const EngineResult refused = EncryptSealed(dir_ / "a.txt", dir_ / "a.kgr", c.password, options, false);
        EXPECT_EQ(refused.status, c.status) << c.name;
        EXPECT_EQ(refused.nameStatus, c.nameStatus) << c.name;
        // A refusal reports zero bytes and must not create a.kgr at all.
        EXPECT_EQ(refused.size, 0) << c.name;
        EXPECT_FALSE(test::PathExists(dir_ / "a.kgr"));
    }
}

// Names made before the portable rule: restored where the system holds them
// as written, refused (nothing written) where it would not.
TEST_F(SealedContainer, OldNonPortableNamesFollowThisSystemsRule) {
    for (const std::string name : {"a<b>c", "COM\xc2\xb9"}) {
        SCOPED_TRACE(name);
        const Bytes old = test::ToBytes("old");
        VectorSource in(old);
        VectorSink sealed;
        // This writer takes any name, so containers with names the portable rule now refuses can
        // still be made.
        ASSERT_EQ(SealStreamWithAnyName(in, sealed, Password, name, TestLogN).status, EngineStatus::Ok);
        const std::string box = dir_ / "old.kgr";
        test::WriteFileBytes(box, sealed.bytes);
        const EngineResult r = DecryptSealed(box, Password, "", false);
#ifdef _WIN32
        EXPECT_EQ(r.status, EngineStatus::UnsafeStoredName);
        EXPECT_NE(r.nameStatus, KR_NAME_OK);
        EXPECT_EQ(OthersThan(box), std::vector<std::string>());
#else
        EXPECT_EQ(r.status, EngineStatus::Ok);
        EXPECT_EQ(test::ReadFileBytes(dir_ / name), test::ToBytes("old"));
        test::RemoveFile(dir_ / name);
#endif
        test::RemoveFile(box);
    }
}

TEST_F(SealedContainer, NeverReplacesAFileWithoutLeave) {
    const Bytes plain = test::PatternBytes(10, 2);
    const std::string box = Seal(plain);
    test::WriteFileBytes(dir_ / "source.bin", test::ToBytes("mine"));
    // With false, an existing file under the stored name is refused and left as it was.
    EXPECT_EQ(DecryptSealed(box, Password, "", false).status, EngineStatus::OutputExists);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "source.bin"), test::ToBytes("mine"));
    EXPECT_EQ(OthersThan(box), std::vector<std::string>{"source.bin"});
    // With true, the same restore replaces the file with the plaintext.
    EXPECT_EQ(DecryptSealed(box, Password, "", true).status, EngineStatus::Ok);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "source.bin"), plain);
}

TEST_F(SealedContainer, FormatOneReadersRefuseItWithoutWriting) {
    for (const bool executable : {false, true}) {
        const std::string box = Seal(test::PatternBytes(100, 4), executable);
        // The format-1 probe does not see a container here; its decrypt answers wrong password,
        // and neither writes a file.
        EXPECT_EQ(ProbeContainer(box, TestModePassword).status, EngineStatus::NotContainer);
        EXPECT_EQ(DecryptContainer(box, Password).status, EngineStatus::WrongPassword);
        EXPECT_EQ(OthersThan(box), std::vector<std::string>());
        // exe starts opposite to the expected value, so the check proves IsSealedContainer sets
        // it.
        bool exe = !executable;
        EXPECT_TRUE(IsSealedContainer(box, exe));
        EXPECT_EQ(exe, executable);
        std::remove(box.c_str());
    }
}

TEST_F(SealedContainer, FormatOneContainersAndShortFilesAreNoSealedContainers) {
    bool exe = false;
    // A file shorter than any header cannot be a sealed container.
    test::WriteFileBytes(dir_ / "short.txt", test::ToBytes("KAGIROK"));
    EXPECT_FALSE(IsSealedContainer(dir_ / "short.txt", exe));
    test::WriteFileBytes(dir_ / "empty.txt", Bytes());
    EXPECT_FALSE(IsSealedContainer(dir_ / "empty.txt", exe));
    // A file in the format-1 style is not taken as sealed.
    test::WriteFileBytes(dir_ / "old.dat", test::ToBytes("KagiRoku\x0A........"));
    EXPECT_FALSE(IsSealedContainer(dir_ / "old.dat", exe));
    // A stub size that points past the end, or at no magic.
    Bytes odd(100, 'x');
    odd[98] = 0xFF;
    odd[99] = 0x00;
    test::WriteFileBytes(dir_ / "odd.exe", odd);
    EXPECT_FALSE(IsSealedContainer(dir_ / "odd.exe", exe));
}

}  // namespace
}  // namespace kagiroku
