// BinaryFile: strict and lenient reads, seeks, sizes, errors, sharing, and batching kept invisible.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "TestFiles.h"
#include "engine/files/BinaryFile.h"
#include "engine/core/IoError.h"

namespace kagiroku {
namespace {

using test::Bytes;

using test::IoCodeOf;

class BinaryFileTest : public ::testing::Test {
protected:
    std::string Make(const std::string& name, const Bytes& bytes) {
        test::WriteFileBytes(dir_ / name, bytes);
        return dir_ / name;
    }
    test::TempFolder dir_;
};

// Reading 2 of the 3 bytes leaves one, so the second strict read of 2 cannot be filled; ReadExact
// raises with IoReadBeyondEnd instead of returning a short count.
TEST_F(BinaryFileTest, StrictReadPastTheEndRaisesCode100) {
    BinaryFile f;
    f.OpenRead(Make("f", {1, 2, 3}));
    std::uint8_t b[4] = {};
    f.ReadExact(b, 2);
    EXPECT_EQ(IoCodeOf([&] { f.ReadExact(b, 2); }), IoReadBeyondEnd);
}

// Read returns the count it could fill: 8 asked from a 3-byte file gives 3, the next read at the
// end gives 0 without raising, and Size still reports 3.
TEST_F(BinaryFileTest, LenientReadReturnsWhatIsThere) {
    BinaryFile f;
    f.OpenRead(Make("f", {1, 2, 3}));
    std::uint8_t b[8] = {};
    EXPECT_EQ(f.Read(b, 8), 3);
    EXPECT_EQ(f.Read(b, 8), 0);
    EXPECT_EQ(f.Size(), 3);
}

// Each failure must arrive as an IoError carrying its code: a missing file, a folder opened as a
// file, a file created under an absent folder, Size on a closed object, and a seek to -1.
TEST_F(BinaryFileTest, FailuresCarryTheSystemCode) {
    BinaryFile f;
    EXPECT_EQ(IoCodeOf([&] { f.OpenRead(dir_ / "missing"); }), IoFileNotFound);
    EXPECT_EQ(IoCodeOf([&] { f.OpenRead(dir_.Path()); }), IoAccessDenied);
#ifdef _WIN32
    EXPECT_EQ(IoCodeOf([&] { f.Create(dir_ / "no\\such\\file"); }), 3);  // path not found
#else
    // Elsewhere a missing folder in the path is reported with the same code as a missing file.
    EXPECT_EQ(IoCodeOf([&] { f.Create(dir_ / "no/such/file"); }), IoFileNotFound);
#endif
    // f is still closed here, because every open and create above failed.
    EXPECT_EQ(IoCodeOf([&] { f.Size(); }), IoFileNotOpen);
    f.OpenRead(Make("f", {1}));
    EXPECT_EQ(IoCodeOf([&] { f.Seek(-1); }), IoNegativeSeek);
    f.Close();
    // A second Close on an already closed file must not raise.
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}

// While f holds the file open for reading, another handle must still open it for writing and the
// file must be deletable, which checks how BinaryFile shares the file.
TEST_F(BinaryFileTest, OtherProgramsMayWriteAndDeleteAnOpenFile) {
    const std::string path = Make("f", {1, 2, 3});
    BinaryFile f;
    f.OpenRead(path);
    FILE* other = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(other, nullptr);
    std::fclose(other);
    EXPECT_EQ(std::remove(path.c_str()), 0);
}

TEST_F(BinaryFileTest, CreateTruncatesAnExistingFile) {
    const std::string path = Make("f", test::PatternBytes(1000, 1));
    BinaryFile f;
    f.Create(path);
    f.Write("ab", 2);
    // Size is asked before Close, so it must already count the 2 written bytes, and the old 1000
    // bytes must be gone.
    EXPECT_EQ(f.Size(), 2);
    f.Close();
    EXPECT_EQ(test::ReadFileBytes(path), test::ToBytes("ab"));
}

// Random reads and seeks across the read-ahead give exactly the file's bytes.
TEST_F(BinaryFileTest, ReadsAndSeeksMatchTheFile) {
    const Bytes content = test::PatternBytes(700000, 2);
    BinaryFile f;
    f.OpenRead(Make("f", content));
    std::mt19937 rng(5);
    std::size_t pos = 0;
    for (int step = 0; step < 400; ++step) {
        // One step in four seeks, sometimes up to 10 bytes past the end, so reads after an
        // out-of-range seek must return 0.
        if (rng() % 4 == 0) {
            pos = rng() % (content.size() + 10);
            f.Seek(static_cast<int64_t>(pos));
        }
        // Mostly reads under 20000 bytes, one in four up to 400000, so short and long reads mix
        // across the read-ahead.
        const int32_t want = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 400000 : rng() % 20000);
        Bytes got(static_cast<std::size_t>(want));
        const int32_t n = f.Read(got.data(), want);
        // Mirrors lenient Read: 0 at or past the end, else the lesser of the request and what
        // remains; e.g. pos 699990 with want 50 expects 10.
        const std::size_t expected = pos >= content.size() ? 0 : std::min<std::size_t>(want, content.size() - pos);
        ASSERT_EQ(static_cast<std::size_t>(n), expected) << step;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, content.begin() + static_cast<long>(pos)));
        pos += expected;
    }
}

// Random writes and seeks leave the file as an unbatched file would.
TEST_F(BinaryFileTest, WritesAndSeeksMatchAModel) {
    // model holds the bytes the file should end with; a write past its end grows it with zeros, as
    // a seek beyond the end followed by a write leaves a zero gap.
    Bytes model;
    BinaryFile f;
    f.Create(dir_ / "w");
    std::mt19937 rng(9);
    std::size_t pos = 0;
    for (int step = 0; step < 300; ++step) {
        if (rng() % 5 == 0) {
            pos = rng() % (model.size() + 1000);
            f.Seek(static_cast<int64_t>(pos));
        }
        const std::size_t n = rng() % 3 == 0 ? rng() % 300000 : rng() % 12000;
        const Bytes chunk = test::PatternBytes(n, static_cast<std::uint32_t>(step));
        f.Write(chunk.data(), static_cast<int32_t>(n));
        // e.g. model size 5000, seek to 5500, write 100: model grows to 5600 and bytes 5000 to
        // 5499 are zero.
        if (pos + n > model.size()) model.resize(pos + n, 0);
        std::copy(chunk.begin(), chunk.end(), model.begin() + static_cast<long>(pos));
        pos += n;
        // Every 50th step compares Size mid-stream, while writes may still be held back, against
        // the model's length.
        if (step % 50 == 0) {
            ASSERT_EQ(static_cast<std::size_t>(f.Size()), model.size());
        }
    }
    // After Close the whole file on disk must equal the model byte for byte.
    f.Close();
    EXPECT_EQ(test::ReadFileBytes(dir_ / "w"), model);
}

}  // namespace
}  // namespace kagiroku
