// The byte cipher: rotate and fold rules, vector kernels against the reference, file operations.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/format1/Cipher.h"
#include "engine/format1/CipherKernels.h"
#include "engine/format1/Container.h"

namespace kagiroku {
namespace {

using test::Bytes;

// Both helpers take the block by value, cipher that copy in place and return it, leaving the
// caller's bytes for comparison.
Bytes Enciphered(const std::string& password, Bytes block) {
    EncipherBlock(password, block.data(), static_cast<int32_t>(block.size()));
    return block;
}

Bytes Deciphered(const std::string& password, Bytes block) {
    DecipherBlock(password, block.data(), static_cast<int32_t>(block.size()));
    return block;
}

// Counts are taken modulo 8: 0x81 left by 1 wraps the high bit to give 0x03, right by 1 gives
// 0xC0, and 9 acts as 1; the loop checks that left then right by the same k restores every byte
// for k up to 15.
TEST(Rotate, CountsAreTakenModuloEight) {
    EXPECT_EQ(Rotate(0x81, 1, RotateDirection::Left), 0x03);
    EXPECT_EQ(Rotate(0x81, 1, RotateDirection::Right), 0xC0);
    EXPECT_EQ(Rotate(0x81, 9, RotateDirection::Left), 0x03);
    EXPECT_EQ(Rotate(0x5A, 0, RotateDirection::Left), 0x5A);
    EXPECT_EQ(Rotate(0x5A, 8, RotateDirection::Right), 0x5A);
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 16; ++k) {
            const auto left = Rotate(static_cast<std::uint8_t>(v), k, RotateDirection::Left);
            ASSERT_EQ(Rotate(left, k, RotateDirection::Right), v);
        }
}

// The checksum XORs the password bytes: 0x61^0x62 = 0x03, ^0x63 = 0x60, ^0x64 = 0x04, ^0x65 =
// 0x61; and 0xFF^0x0F = 0xF0.
TEST(KeyChecksum, IsTheXorOfAllBytes) {
    EXPECT_EQ(KeyChecksum("A"), 0x41);
    EXPECT_EQ(KeyChecksum("abcde"), 0x61);
    EXPECT_EQ(KeyChecksum(std::string("\xFF\x0F", 2)), 0xF0);
}

// With one byte, key byte and checksum are both 0x41 and cancel in the XOR, so only rotation is
// left; the last byte 0x80 rotated left by (3 + 0x41) mod 8 = 4 becomes 0x08.
TEST(EncipherBlock, OneBytePasswordOnlyRotates) {
    // C = 0x41; byte i is rotated left by (i + 0x41) mod 8.
    EXPECT_EQ(Enciphered("A", {0x01, 0x01, 0x01, 0x80}), (Bytes{0x02, 0x04, 0x08, 0x08}));
}

TEST(EncipherBlock, FoldRuleForABlockShorterThanThePassword) {
    // "abcde": C = 0x61; the five key bytes fold onto three positions.
    EXPECT_EQ(Enciphered("abcde", {0, 0, 0}), (Bytes{0x05, 0x07, 0x02}));
    // Deciphering the three folded bytes under the same password gives back the zeros.
    EXPECT_EQ(Deciphered("abcde", {0x05, 0x07, 0x02}), (Bytes{0, 0, 0}));
}

// An 8-byte block under an 8-byte password takes the rotate rule, checked on byte 0 as (plain ^
// first key byte ^ checksum) rotated left by checksum mod 8; a 9-byte password makes the block
// shorter than the password, so the fold rule applies.
TEST(EncipherBlock, RuleSwitchesAtThePasswordLength) {
    const std::string password = "12345678";
    const Bytes plain = test::ToBytes("KagiRoku");
    const std::uint8_t c = KeyChecksum(password);
    // As long as the password: the rotate rule.
    const Bytes rotated = Enciphered(password, plain);
    EXPECT_EQ(rotated[0], Rotate(plain[0] ^ '1' ^ c, c % 8, RotateDirection::Left));
    EXPECT_EQ(Deciphered(password, rotated), plain);
    // One byte longer than the block: the fold rule, which undoes itself.
    const Bytes folded = Enciphered(password + "9", plain);
    EXPECT_NE(folded, plain);
    // Enciphering the folded bytes a second time, rather than deciphering them, gives back the
    // plain text.
    EXPECT_EQ(Enciphered(password + "9", folded), plain);
}

// Four bytes are enciphered under a 5-byte password by the fold rule; with one byte appended the
// block is as long as the password, so deciphering takes the rotate rule and the first 4 bytes
// stay wrong.
TEST(EncipherBlock, LengthOnTheOtherSideOfThePasswordDoesNotRestore) {
    const Bytes plain = {1, 2, 3, 4};
    const Bytes folded = Enciphered("abcde", plain);
    Bytes longer = folded;
    longer.push_back(0);
    longer = Deciphered("abcde", longer);
    EXPECT_NE(Bytes(longer.begin(), longer.begin() + 4), plain);
}

// An empty password leaves the block unchanged in both directions.
TEST(EncipherBlock, EmptyPasswordLeavesTheBlock) {
    const Bytes plain = test::PatternBytes(100, 1);
    EXPECT_EQ(Enciphered("", plain), plain);
    EXPECT_EQ(Deciphered("", plain), plain);
}

#if defined(__x86_64__) || defined(__i386__)
// Every x86 build tests a vector kernel: AVX2 natively, SSE2 in the 32-bit Windows build.
TEST(EncipherBlock, VectorKernelIsInUse) {
#ifdef __x86_64__
    // On 64-bit x86 the kernel follows the CPU: avx2 when the CPU reports AVX2, else sse2.
    EXPECT_STREQ(RotateRuleKernelName(), __builtin_cpu_supports("avx2") ? "avx2" : "sse2");
#else
    EXPECT_STREQ(RotateRuleKernelName(), "sse2");
#endif
}
#endif

// The vector kernels must give the reference's bytes for every password
// length, block length and buffer alignment.
TEST(EncipherBlock, VectorKernelMatchesTheReference) {
    // The kernel's name is attached to every failure, so a mismatch shows which vector path ran.
    SCOPED_TRACE(RotateRuleKernelName());
    const int passwordLengths[] = {1, 2, 3, 5, 7, 8, 9, 16, 31, 32, 33, 63, 64, 65, 100, 255};
    // Lengths sit on and beside multiples of 16, 32 and 64 so whole vector steps and leftover
    // tails both run, up to a whole 10240-byte block.
    const int blockLengths[] = {1, 2, 15, 16, 17, 31, 32, 33, 47, 64, 65, 100, 255, 256, 257, 1000, 4099, 10239, 10240};
    std::uint32_t seed = 7;
    for (int l : passwordLengths) {
        const Bytes key = test::PatternBytes(static_cast<std::size_t>(l), seed++);
        const std::string password(key.begin(), key.end());
        for (int n : blockLengths) {
            // Offsets 0, 1 and 3 move the block off the buffer's alignment; whole buffers are
            // compared, so bytes before the offset must also stay untouched.
            for (int offset : {0, 1, 3}) {
                Bytes data = test::PatternBytes(static_cast<std::size_t>(n + offset), seed++);
                Bytes reference = data;
                std::uint8_t* block = data.data() + offset;
                EncipherBlock(password, block, n);
                EncipherBlockScalar(password, reference.data() + offset, n);
                ASSERT_EQ(data, reference) << "encipher L=" << l << " n=" << n;
                // Deciphering the ciphertext just produced checks the decipher kernel on real
                // ciphered input.
                DecipherBlock(password, block, n);
                DecipherBlockScalar(password, reference.data() + offset, n);
                ASSERT_EQ(data, reference) << "decipher L=" << l << " n=" << n;
            }
        }
    }
}

TEST(EncipherBlock, DecipherUndoesEncipherAtTheSameLength) {
    // The round trip must hold on both rules, e.g. l 9 with n 8 takes the fold rule and l 1 with n
    // 10240 the rotate rule.
    for (int l : {1, 4, 8, 9, 255})
        for (int n : {1, 3, 8, 9, 254, 255, 256, 10240}) {
            const Bytes key = test::PatternBytes(static_cast<std::size_t>(l), 99);
            const std::string password(key.begin(), key.end());
            const Bytes plain = test::PatternBytes(static_cast<std::size_t>(n), 5);
            ASSERT_EQ(Deciphered(password, Enciphered(password, plain)), plain) << l << " " << n;
        }
}

// Fixture with a temporary folder and a BinaryFile that OpenWith opens on a file named f in it.
class CipherFileTest : public ::testing::Test {
protected:
    // A file holding `bytes`, opened for reading.
    void OpenWith(const Bytes& bytes) {
        test::WriteFileBytes(dir_ / "f", bytes);
        file_.OpenRead(dir_ / "f");
    }
    test::TempFolder dir_;
    BinaryFile file_;
};

// EncipherAndWrite ciphers in place before writing, so afterwards the caller's block holds
// ciphertext and the file holds the same bytes.
TEST_F(CipherFileTest, EncipherAndWriteLeavesCiphertextInTheBuffer) {
    Bytes block = test::PatternBytes(300, 3);
    const Bytes expected = Enciphered("secret", block);
    BinaryFile out;
    out.Create(dir_ / "c");
    EncipherAndWrite(out, "secret", block.data(), 300);
    out.Close();
    EXPECT_EQ(block, expected);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "c"), expected);
}

// At end of file ReadAndDecipher returns 0 and writes nothing, as the 0xEE fill shows, and the
// string read returns empty.
TEST_F(CipherFileTest, ReadAndDecipherAtTheEndReturnsZeroAndLeavesTheBuffer) {
    OpenWith({});
    Bytes buffer(16, 0xEE);
    EXPECT_EQ(ReadAndDecipher(file_, "pw", buffer.data(), 16), 0);
    EXPECT_EQ(buffer, Bytes(16, 0xEE));
    EXPECT_EQ(ReadDecipheredString(file_, "pw", 8), "");
}

// A 5-byte answer to an 8-byte request comes back as stored: the short bytes are not deciphered.
TEST_F(CipherFileTest, ShortAnswerToASmallRequestStaysUndeciphered) {
    OpenWith({1, 2, 3, 4, 5});
    Bytes buffer(8, 0);
    EXPECT_EQ(ReadAndDecipher(file_, "pw", buffer.data(), 8), 5);
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST_F(CipherFileTest, ShortAnswerToAWholeBlockIsDecipheredByTheRotateRule) {
    const Bytes plain = test::PatternBytes(5, 11);
    // The rotate rule treats every byte on its own, so the first five bytes of
    // an enciphered 10240-byte block stand for themselves.
    Bytes block(BlockSize, 0);
    std::copy(plain.begin(), plain.end(), block.begin());
    EncipherBlock("password", block.data(), BlockSize);
    OpenWith(Bytes(block.begin(), block.begin() + 5));
    Bytes buffer(BlockSize, 0);
    // The five bytes come back plain, so they were deciphered as part of a BlockSize block, by the
    // requested length rather than the 5 bytes received.
    EXPECT_EQ(ReadAndDecipher(file_, "password", buffer.data(), BlockSize), 5);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), plain);
}

// A request above BlockSize is capped at one block; the last 100 bytes stay for the next read, and
// a string read of up to 1000 yields those 100.
TEST_F(CipherFileTest, RequestAboveABlockReadsOneBlock) {
    OpenWith(test::PatternBytes(BlockSize + 100, 12));
    Bytes buffer(BlockSize + 100, 0);
    EXPECT_EQ(ReadAndDecipher(file_, "", buffer.data(), BlockSize + 100), BlockSize);
    EXPECT_EQ(ReadDecipheredString(file_, "", 1000).size(), 100u);
}

}  // namespace
}  // namespace kagiroku
