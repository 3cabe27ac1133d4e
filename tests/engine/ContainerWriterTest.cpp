// Writing containers: the worked examples, the layout, round trips and the writers' refusals.
#include <tuple>

#include "ContainerFixture.h"
#include "engine/files/FileNames.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace {

using test::Bytes;

// Fixture giving each test its own folder dir_; Encrypt runs the two steps in order, EncryptBody
// into the output's body temp path and then WriteContainer from it, since the container is
// assembled from that body file.
class WriterTest : public ::testing::Test {
protected:
    // Encrypts `content` stored as `name` into `output`; returns WriteContainer's result.
    int32_t Encrypt(const std::string& name, const Bytes& content, const std::string& output,
                    const std::string& password, const Bytes& stub = {}) {
        test::WriteFileBytes(dir_ / name, content);
        std::string stubPath;
        if (!stub.empty()) {
            // The stub goes under a fixed name inside dir_, the same name the OutputIsInput test
            // uses as both stub and output.
            stubPath = dir_ / "_#_.~@@";
            test::WriteFileBytes(stubPath, stub);
        }
        const std::string body = BodyTempPath(dir_ / output);
        // EXPECT rather than ASSERT, so a body of the wrong size is reported while the container
        // is still written and its size returned.
        EXPECT_EQ(EncryptBody(dir_ / name, body, password).size, static_cast<int32_t>(content.size()));
        return WriteContainer(stubPath, body, dir_ / output, dir_ / name, password).size;
    }
    test::TempFolder dir_;
};

// 124 = 19 fixed bytes + 5 bytes of "a.txt" + 100 body bytes, the same 19 + name + body sum that
// later tests check.
TEST_F(WriterTest, HundredByteFileWithFiveByteNameMakesA124ByteContainer) {
    const Bytes content = test::PatternBytes(100, 1);
    EXPECT_EQ(Encrypt("a.txt", content, "a.&xt", "pass"), 124);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "a.&xt"), test::ReferenceContainer("a.txt", "pass", content));
}

TEST_F(WriterTest, ExecutableContainerStartsWithTheStubAndEndsWithItsSize) {
    const Bytes content = test::PatternBytes(100, 1);
    const Bytes stub = test::StandInStub();
    // 6974 = 124 for the plain container + the stub + a 2-byte size trailer, so the stub from
    // StandInStub is 6848 bytes.
    EXPECT_EQ(Encrypt("a.txt", content, "a.exe", "pass", stub), 6974);
    const Bytes container = test::ReadFileBytes(dir_ / "a.exe");
    ASSERT_EQ(container.size(), 6974u);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), container.begin()));
    // 6848 is 0x1AC0, stored low byte first in the last two bytes.
    EXPECT_EQ(container[6972], 0xC0);
    EXPECT_EQ(container[6973], 0x1A);
    EXPECT_EQ(container, test::ReferenceContainer("a.txt", "pass", content, stub));
}

// KeyCheck at offset 9: rotated under passwords of up to 8 bytes, folded above.
TEST_F(WriterTest, KeyCheckRuleSwitchesAtEightBytePasswords) {
    const std::string magic = "KagiRoku";
    // Eight and nine bytes sit on either side of the rule's switch; each password gets a one-byte
    // container.
    for (const std::string password : {"ABCDEFGH", "ABCDEFGHI"}) {
        ASSERT_GT(Encrypt("a.txt", {1}, "a.&xt", password), 0);
        const Bytes container = test::ReadFileBytes(dir_ / "a.&xt");
        const std::uint8_t c = KeyChecksum(password);
        for (int j = 0; j < 8; ++j) {
            // k mixes only the first eight password bytes with the checksum c.
            const auto k = static_cast<std::uint8_t>(password[j] ^ c);
            std::uint8_t expected;
            if (password.size() == 8) {
                expected = Rotate(static_cast<std::uint8_t>(magic[j] ^ k), (j + c) % 8, RotateDirection::Left);
            } else {
                // Above eight bytes only position 0 also takes the ninth byte XOR c; positions 1
                // to 7 are plain magic ^ k.
                expected = static_cast<std::uint8_t>(magic[j] ^ k ^ (j == 0 ? password[8] ^ c : 0));
            }
            EXPECT_EQ(container[9 + j], expected) << password << " " << j;
        }
    }
}

// 10243 bytes under a 5-byte password: a full block, then 3 bytes by the fold rule.
TEST_F(WriterTest, ShortLastBlockIsFolded) {
    const Bytes content = test::PatternBytes(10243, 2);
    const std::string password = "abcde";  // checksum 0x61
    ASSERT_EQ(Encrypt("a.txt", content, "a.&xt", password), 19 + 5 + 10243);
    const Bytes container = test::ReadFileBytes(dir_ / "a.&xt");
    // The 19 fixed bytes split as 18 before the name and body and one after; the folded 3 bytes
    // start after 18 + 5 name bytes + one full 10240-byte block.
    const std::size_t tail = 18 + 5 + 10240;
    std::uint8_t expected[3] = {content[10240], content[10241], content[10242]};
    // Five key bytes wrap over three: byte 0 takes p0 and p3, byte 1 takes p1 and p4, byte 2 takes
    // p2, and paired checksums cancel, e.g. byte 0 is XORed with 'a' ^ 'd' = 0x05, byte 1 with
    // 0x07, byte 2 with 'c' ^ 0x61 = 0x02.
    for (int i = 0; i < 5; ++i)
        expected[i % 3] ^= static_cast<std::uint8_t>(password[i] ^ 0x61);
    EXPECT_EQ(container[tail], expected[0]);
    EXPECT_EQ(container[tail + 1], expected[1]);
    EXPECT_EQ(container[tail + 2], expected[2]);
    // The last byte is 5 here, the one fixed byte after the body.
    EXPECT_EQ(container.back(), 5);
}

// Only the source path's name is used, so the name need not be a file the system can hold.
TEST_F(WriterTest, LongNameIsStoredUnderItsFirst255Bytes) {
    // 296 + 5 = 301 bytes, so truncation to 255 drops the ".text" ending entirely.
    const std::string name = std::string(296, 'n') + ".text";
    test::WriteFileBytes(dir_ / "a.txt", {7});
    ASSERT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "o.~@@", "pass").size, 1);
    // 19 + 255 + 1 = 275; the fourth argument names a file that was never written, and the body
    // comes from o.~@@.
    ASSERT_EQ(WriteContainer("", dir_ / "o.~@@", dir_ / "o.&xt", dir_ / name, "pass").size, 19 + 255 + 1);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "o.&xt"), test::ReferenceContainer(name.substr(0, 255), "pass", {7}));
}

TEST_F(WriterTest, EmptySourceGivesZeroAndNoBodyFile) {
    test::WriteFileBytes(dir_ / "empty", {});
    // An empty source is a status, not an error, and no body temp file is created.
    EXPECT_EQ(EncryptBody(dir_ / "empty", dir_ / "empty.~@@", "pass").status, EngineStatus::EmptySource);
    EXPECT_FALSE(test::PathExists(dir_ / "empty.~@@"));
}

// An empty stub file is refused with NoStubImage, and the output is left empty.
TEST_F(WriterTest, EmptyStubGivesZeroAndAnEmptyOutput) {
    test::WriteFileBytes(dir_ / "a.txt", {1, 2});
    test::WriteFileBytes(dir_ / "stub", {});
    ASSERT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "a.~@@", "pass").size, 2);
    EXPECT_EQ(WriteContainer(dir_ / "stub", dir_ / "a.~@@", dir_ / "a.exe", dir_ / "a.txt", "pass").status,
              EngineStatus::NoStubImage);
    EXPECT_TRUE(test::ReadFileBytes(dir_ / "a.exe").empty());
}

// A missing source surfaces as an I/O error code rather than a status, again without a body temp
// file.
TEST_F(WriterTest, MissingSourceRaisesIoError) {
    EXPECT_EQ(test::IoCodeOf([&] { EncryptBody(dir_ / "none", dir_ / "none.~@@", "pass"); }), IoFileNotFound);
    EXPECT_FALSE(test::PathExists(dir_ / "none.~@@"));
}

TEST_F(WriterTest, OutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    test::WriteFileBytes(dir_ / "a.txt", {1, 2, 3});
    test::WriteFileBytes(dir_ / "_#_.~@@", test::StandInStub());
    test::WriteFileBytes(dir_ / "s.~@@", {4, 5});
    ASSERT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "o.~@@", "pass").size, 3);
    // The snapshot taken before all three refusals must equal the one after, so none of them may
    // create or change any file.
    const auto before = test::TakeSnapshot(dir_.Path());
    // An output named like its body temp file is its body temp file.
    EXPECT_EQ(WriteContainer("", BodyTempPath(dir_ / "o.~@@"), dir_ / "o.~@@", dir_ / "a.txt", "pass").status,
              EngineStatus::OutputIsInput);
    // Here the stub path and the output path are the same file.
    EXPECT_EQ(WriteContainer(dir_ / "_#_.~@@", dir_ / "o.~@@", dir_ / "_#_.~@@", dir_ / "a.txt", "pass").status,
              EngineStatus::OutputIsInput);
    // A source with the body temp's extension would be truncated while read.
    EXPECT_EQ(EncryptBody(dir_ / "s.~@@", BodyTempPath(dir_ / "s.&@@"), "pass").status, EngineStatus::OutputIsInput);
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
}

// Both refusals, the oversized stub and the missing body file, must leave no output behind.
TEST_F(WriterTest, InputsThatCannotMakeAContainerAreRefusedBeforeWriting) {
    test::WriteFileBytes(dir_ / "a.txt", {1});
    // 65536 is one more than the 65535 that 16 bits can hold.
    test::WriteFileBytes(dir_ / "big.stub", test::StandInStub(65536));
    ASSERT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "a.~@@", "pass").size, 1);
    // StubSize has 16 bits: a stub of 64 KiB would leave a trailer that lies.
    EXPECT_EQ(WriteContainer(dir_ / "big.stub", dir_ / "a.~@@", dir_ / "a.exe", dir_ / "a.txt", "pass").status,
              EngineStatus::NoStubImage);
    EXPECT_EQ(test::IoCodeOf([&] { WriteContainer("", dir_ / "missing.~@@", dir_ / "a.&xt", dir_ / "a.txt", "pass"); }),
              IoFileNotFound);
    EXPECT_FALSE(test::PathExists(dir_ / "a.exe"));
    EXPECT_FALSE(test::PathExists(dir_ / "a.&xt"));
}

TEST_F(WriterTest, PasswordAboveTheLengthByteIsRefused) {
    test::WriteFileBytes(dir_ / "a.txt", {1});
    // 256 bytes is one past the 255 that a length byte holds; 255 itself is covered by the round
    // trips.
    EXPECT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "a.~@@", std::string(256, 'x')).status, EngineStatus::PasswordLength);
    EXPECT_FALSE(test::PathExists(dir_ / "a.~@@"));
}

TEST_F(WriterTest, ProgressIsReportedWithoutChangingTheResult) {
    // 3 MiB + 7 spans many blocks, so progress is reported more than once.
    const Bytes content = test::PatternBytes(3 * 1024 * 1024 + 7, 4);
    test::WriteFileBytes(dir_ / "a.bin", content);
    std::vector<int64_t> seen;
    // Rising; only the last report may come once more, right before the
    // finished file takes its name (where a stop still wins).
    const ProgressCallback progress = [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, static_cast<int64_t>(content.size()));
        // A repeat counts only when it equals total and the value before it was smaller, so at
        // most one repeat is accepted.
        const bool lastAgain =
            !seen.empty() && done == seen.back() && done == total && (seen.size() < 2 || seen[seen.size() - 2] < done);
        EXPECT_TRUE(seen.empty() || done > seen.back() || lastAgain);
        seen.push_back(done);
    };
    ASSERT_EQ(EncryptBody(dir_ / "a.bin", dir_ / "a.~@@", "pass", progress).size, static_cast<int32_t>(content.size()));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), static_cast<int64_t>(content.size()));
    seen.clear();
    ASSERT_GT(WriteContainer("", dir_ / "a.~@@", dir_ / "a.&in", dir_ / "a.bin", "pass", progress).size, 0);
    EXPECT_EQ(seen.back(), static_cast<int64_t>(content.size()));
    EXPECT_EQ(test::ReadFileBytes(dir_ / "a.&in"), test::ReferenceContainer("a.bin", "pass", content));
    seen.clear();
    // The source is removed before decrypting, as in RoundTripTest, where the restored path is
    // checked to equal the source path.
    std::remove((dir_ / "a.bin").c_str());
    const EngineResult restored = DecryptContainer(dir_ / "a.&in", "pass", progress);
    EXPECT_EQ(restored.size, static_cast<int64_t>(content.size()));
    EXPECT_EQ(seen.back(), static_cast<int64_t>(content.size()));
    EXPECT_EQ(test::ReadFileBytes(restored.outputPath), content);
}

// The container keeps CP932, so text CP932 cannot hold is refused up front.
TEST_F(WriterTest, TextThatCp932CannotHoldIsRefused) {
    test::WriteFileBytes(dir_ / "a.txt", {1});
    // Each refused password is caught by EncryptBody before it writes a body.
    EXPECT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "a.~@@", "key\xF0\x9F\x94\x91").status,
              EngineStatus::PasswordNotStorable);
    EXPECT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "a.~@@", "\xFF\xFE").status, EngineStatus::PasswordNotStorable);
    ASSERT_EQ(EncryptBody(dir_ / "a.txt", dir_ / "a.~@@", "pass").size, 1);
    test::WriteFileBytes(dir_ / "smile\xF0\x9F\x98\x80.txt", {1});
    EXPECT_EQ(WriteContainer("", dir_ / "a.~@@", dir_ / "o.&xt", dir_ / "smile\xF0\x9F\x98\x80.txt", "pass").status,
              EngineStatus::NameNotStorable);
    // The name is storable here and only the password fails, so WriteContainer checks the password
    // on its own as well.
    EXPECT_EQ(WriteContainer("", dir_ / "a.~@@", dir_ / "o.&xt", dir_ / "a.txt", "\xF0\x9F\x94\x91").status,
              EngineStatus::PasswordNotStorable);
    EXPECT_FALSE(test::PathExists(dir_ / "o.&xt"));
}

#ifndef _WIN32
// Linux names may hold "\" and ":", which no reader would restore; refused before writing.
TEST_F(WriterTest, NameNoReaderWouldRestoreIsRefused) {
    // The tab shows that refusal covers more than the two separators named above; the body temp
    // file is rewritten on each pass.
    for (const char* name : {"a\\b.txt", "c:d.txt", "tab\there"}) {
        test::WriteFileBytes(dir_ / name, {1});
        ASSERT_EQ(EncryptBody(dir_ / name, dir_ / "a.~@@", "pass").size, 1);
        EXPECT_EQ(WriteContainer("", dir_ / "a.~@@", dir_ / "o.&xt", dir_ / name, "pass").status,
                  EngineStatus::NameRefused)
            << name;
        EXPECT_FALSE(test::PathExists(dir_ / "o.&xt"));
    }
}

// The stored name and the password are CP932 bytes whatever the platform.
TEST_F(WriterTest, JapaneseNameAndPasswordAreStoredAsCp932) {
    // The source is written under a UTF-8 name, while the expected container is built from the
    // escaped byte strings, so the writer must produce exactly those bytes.
    ASSERT_GT(Encrypt("表.txt", {1, 2, 3}, "o.&xt", "ﾊﾟｽ鍵"), 0);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "o.&xt"),
              test::ReferenceContainer("\x95\x5C.txt", "\xCA\xDF\xBD\x8C\xAE", {1, 2, 3}));
}
#endif

// Round trips over sizes around the block size, password lengths and both variants.
class RoundTripTest : public ::testing::TestWithParam<std::tuple<int32_t, int, bool>> {};

// The parameters are body size, password length and whether a stub is prepended.
TEST_P(RoundTripTest, RestoresTheFileUnderItsName) {
    const int32_t size = std::get<0>(GetParam());
    const std::string password = test::AsciiPassword(static_cast<std::size_t>(std::get<1>(GetParam())));
    const bool executable = std::get<2>(GetParam());
    test::TempFolder dir;
    // Seeding the pattern with the size gives each size different content.
    const Bytes content = test::PatternBytes(static_cast<std::size_t>(size), static_cast<std::uint32_t>(size));
    const Bytes stub = executable ? test::StandInStub() : Bytes();
    const std::string source = dir / "data.bin";
    const std::string output = dir / (executable ? "data.exe" : "data.&in");
    test::WriteFileBytes(source, content);
    std::string stubPath;
    if (executable) {
        stubPath = StubTempPath(dir / "kagiroku");
        test::WriteFileBytes(stubPath, stub);
    }
    ASSERT_EQ(EncryptBody(source, BodyTempPath(output), password).size, size);
    const int32_t written = WriteContainer(stubPath, BodyTempPath(output), output, source, password).size;
    const Bytes expected = test::ReferenceContainer("data.bin", password, content, stub);
    ASSERT_EQ(written, static_cast<int32_t>(expected.size()));
    ASSERT_EQ(test::ReadFileBytes(output), expected);

    // Probing reports size and stored name without restoring anything.
    const EngineResult probed = ProbeContainer(output, password);
    EXPECT_EQ(probed.size, size);
    EXPECT_EQ(probed.name, "data.bin");
    // Probing under TestModePassword must still report whether the container carries a stub.
    EXPECT_EQ(ProbeContainer(output, TestModePassword).executable, executable);
    // Removing the source lets the restore be checked against the source path and the original
    // bytes.
    ASSERT_EQ(std::remove(source.c_str()), 0);
    const EngineResult restored = DecryptContainer(output, password);
    ASSERT_EQ(restored.size, size);
    EXPECT_EQ(restored.outputPath, source);
    EXPECT_EQ(test::ReadFileBytes(source), content);
}

// 8 sizes × 5 password lengths × 2 variants = 80 cases; the sizes straddle one and two 10240-byte
// blocks, and the lengths straddle the 8/9 key-check switch and reach the 255 maximum.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTripTest,
                         ::testing::Combine(::testing::Values(1, 7, 10239, 10240, 10241, 20480, 20481,
                                                              3 * 1024 * 1024 + 3),
                                            ::testing::Values(1, 4, 8, 9, 255), ::testing::Bool()));

}  // namespace
}  // namespace kagiroku
