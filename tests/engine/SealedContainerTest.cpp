// Format 2: round trips around the chunk size, tampering, passwords, names,
// hostile headers, and what format-1 readers make of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ContainerFixture.h"
#include "TestFiles.h"
#include "engine/Container.h"
#include "engine/SealedContainer.h"
#include "engine/SealedTesting.h"

namespace kagiroku {
namespace {

using test::Bytes;

// The lowest cost keeps the tests fast; the format does not change with it.
constexpr int TestLogN = KR2_LOGN_MIN;
const std::string Password = "correct horse";

class VectorSource : public ByteSource {
public:
    explicit VectorSource(const Bytes& bytes) : bytes_(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        // Short reads on purpose, as a pipe gives them.
        const std::size_t n = std::min({count, bytes_.size() - at_, std::size_t{40000}});
        std::copy(bytes_.begin() + at_, bytes_.begin() + at_ + n, buffer);
        at_ += n;
        return n;
    }

private:
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

class VectorSink : public ByteSink {
public:
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    Bytes bytes;
};

const std::uint8_t FixedSalt[KR2_SALT_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::uint8_t FixedPrefix[KR2_NONCE_PREFIX_SIZE] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};

class SealedContainer : public ::testing::Test {
protected:
    // Writes `plain` as source.bin and seals it to box.kgr; returns the container path.
    std::string Seal(const Bytes& plain, bool executable = false, const std::string& name = "source.bin") {
        const std::string source = dir_ / name;
        test::WriteFileBytes(source, plain);
        const std::string output = dir_ / (executable ? "box.exe" : "box.kgr");
        SealOptions options;
        options.logN = TestLogN;
        options.executable = executable;
        const SealedResult r = EncryptSealed(source, output, Password, options, false);
        EXPECT_EQ(r.code, 0);
        test::RemoveFile(source);
        return output;
    }
    // Everything in the folder but the container itself.
    std::vector<std::string> OthersThan(const std::string& container) {
        std::vector<std::string> names;
        for (const auto& entry : test::TakeSnapshot(dir_.Path()))
            if (dir_ / entry.first != container) names.push_back(entry.first);
        return names;
    }
    test::TempFolder dir_;
};

TEST_F(SealedContainer, RestoresEverySizeAroundTheChunkAndBatchBoundaries) {
    const std::size_t chunk = KR2_CHUNK_SIZE;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, chunk - 1, chunk, chunk + 1, 2 * chunk,
                                   8 * chunk - 1, 8 * chunk, 8 * chunk + 1, 16 * chunk + 1, 33 * chunk + 7}) {
        SCOPED_TRACE(size);
        const Bytes plain = test::PatternBytes(size, static_cast<std::uint32_t>(size));
        for (const bool executable : {false, true}) {
            const std::string box = Seal(plain, executable);
            SealedHeaderInfo info;
            ASSERT_EQ(ReadSealedHeader(box, info), 0);
            EXPECT_EQ(info.plainSize, static_cast<int64_t>(size));
            EXPECT_EQ(info.executable, executable);
            const SealedResult probe = ProbeSealed(box, Password);
            EXPECT_EQ(probe.code, 0);
            EXPECT_EQ(probe.name, "source.bin");
            EXPECT_EQ(probe.size, static_cast<int64_t>(size));
            const SealedResult r = DecryptSealed(box, Password, "", false);
            ASSERT_EQ(r.code, 0);
            EXPECT_EQ(r.outputPath, dir_ / "source.bin");
            EXPECT_EQ(test::ReadFileBytes(dir_ / "source.bin"), plain);
            std::remove((dir_ / "source.bin").c_str());
            std::remove(box.c_str());
        }
    }
}

TEST_F(SealedContainer, StreamsGiveTheSameBytesAsFiles) {
    const Bytes plain = test::PatternBytes(3 * KR2_CHUNK_SIZE + 11, 7);
    VectorSource in(plain);
    VectorSink sealed;
    ASSERT_EQ(SealStreamWith(in, sealed, Password, "p.bin", TestLogN, FixedSalt, FixedPrefix, "").code, 0);

    test::WriteFileBytes(dir_ / "p.bin", plain);
    SealOptions options;
    options.logN = TestLogN;
    ASSERT_EQ(EncryptSealedWith(dir_ / "p.bin", dir_ / "p.kgr", Password, options, false, FixedSalt, FixedPrefix).code,
              0);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "p.kgr"), sealed.bytes);

    VectorSource back(sealed.bytes);
    VectorSink restored;
    const SealedResult r = OpenStream(back, restored, Password);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.name, "p.bin");
    EXPECT_EQ(restored.bytes, plain);
}

// Offsets inside a plain container of two full chunks and a short third.
struct Tamper {
    const char* what;
    std::function<void(Bytes&)> change;
    int32_t code;
    Damage damage;
    int64_t at;  // -1: not checked
};

constexpr int64_t NameBlock = 64 + 16;  // "source.bin" pads to 64 bytes
constexpr int64_t FirstChunk = KR2_CLEAR_HEADER_SIZE + NameBlock;
constexpr int64_t Sealed = KR2_SEALED_CHUNK_SIZE;

TEST_F(SealedContainer, RefusesEveryTamperingAndLeavesNothing) {
    const Bytes plain = test::PatternBytes(2 * KR2_CHUNK_SIZE + 100, 3);
    const Bytes original = test::ReadFileBytes(Seal(plain));
    auto flip = [](int64_t at) { return [at](Bytes& b) { b[static_cast<std::size_t>(at)] ^= 0x01; }; };
    const Tamper cases[] = {
        {"magic", flip(0), NotContainer, Damage::None, -1},
        {"version 3", [](Bytes& b) { b[KR2_VERSION_OFFSET] = 3; }, NewerFormatError, Damage::None, -1},
        {"version 1", [](Bytes& b) { b[KR2_VERSION_OFFSET] = 1; }, DamagedError, Damage::None, -1},
        {"flags", [](Bytes& b) { b[KR2_FLAGS_OFFSET] = 1; }, NewerFormatError, Damage::None, -1},
        {"logN below floor", [](Bytes& b) { b[KR2_LOGN_OFFSET] = KR2_LOGN_MIN - 1; }, ParameterError, Damage::None, -1},
        {"logN above ceiling", [](Bytes& b) { b[KR2_LOGN_OFFSET] = 40; }, ParameterError, Damage::None, -1},
        {"logN raised", [](Bytes& b) { b[KR2_LOGN_OFFSET] += 1; }, SealedPasswordError, Damage::None, -1},
        {"r", [](Bytes& b) { b[KR2_R_OFFSET] = 16; }, ParameterError, Damage::None, -1},
        {"p", [](Bytes& b) { b[KR2_P_OFFSET] = 2; }, ParameterError, Damage::None, -1},
        {"salt", flip(KR2_SALT_OFFSET + 5), SealedPasswordError, Damage::None, -1},
        {"nonce prefix", flip(KR2_NONCE_PREFIX_OFFSET), SealedPasswordError, Damage::None, -1},
        {"name block size off the grid", [](Bytes& b) { b[KR2_NAME_BLOCK_SIZE_OFFSET] += 1; }, DamagedError,
         Damage::None, -1},
        {"name block size on the grid", [](Bytes& b) { b[KR2_NAME_BLOCK_SIZE_OFFSET] += 64; }, SealedPasswordError,
         Damage::None, -1},
        {"name block", flip(KR2_CLEAR_HEADER_SIZE + 3), SealedPasswordError, Damage::None, -1},
        {"name tag", flip(FirstChunk - 1), SealedPasswordError, Damage::None, -1},
        {"body byte", flip(FirstChunk + Sealed + 5), DamagedError, Damage::Corrupted, FirstChunk + Sealed},
        {"chunk tag", flip(FirstChunk + Sealed - 1), DamagedError, Damage::Corrupted, FirstChunk},
        {"last chunk", flip(FirstChunk + 2 * Sealed + 1), DamagedError, Damage::Corrupted, FirstChunk + 2 * Sealed},
        {"cut at a chunk boundary", [](Bytes& b) { b.resize(FirstChunk + 2 * Sealed); }, DamagedError,
         Damage::Truncated, FirstChunk + Sealed},
        {"cut inside a chunk", [](Bytes& b) { b.resize(FirstChunk + Sealed + 500); }, DamagedError, Damage::Corrupted,
         FirstChunk + Sealed},
        {"cut inside a tag", [](Bytes& b) { b.resize(b.size() - 3); }, DamagedError, Damage::Corrupted,
         FirstChunk + 2 * Sealed},
        {"cut to the name block", [](Bytes& b) { b.resize(FirstChunk); }, DamagedError, Damage::Truncated, FirstChunk},
        {"chunks swapped",
         [](Bytes& b) {
             std::swap_ranges(b.begin() + FirstChunk, b.begin() + FirstChunk + Sealed, b.begin() + FirstChunk + Sealed);
         },
         DamagedError, Damage::Corrupted, FirstChunk},
        {"chunk appended",
         [](Bytes& b) {
             Bytes copy(b.begin() + FirstChunk, b.begin() + FirstChunk + Sealed);
             b.insert(b.end(), copy.begin(), copy.end());
         },
         DamagedError, Damage::Corrupted, FirstChunk + 2 * Sealed},
        {"trailing bytes", [](Bytes& b) { b.push_back(0); }, DamagedError, Damage::Corrupted, FirstChunk + 2 * Sealed},
    };
    for (const Tamper& t : cases) {
        SCOPED_TRACE(t.what);
        Bytes bytes = original;
        t.change(bytes);
        const std::string box = dir_ / "box.kgr";
        test::WriteFileBytes(box, bytes);
        const SealedResult r = DecryptSealed(box, Password, "", false);
        EXPECT_EQ(r.code, t.code);
        EXPECT_EQ(r.damage, t.damage);
        if (t.at >= 0) {
            EXPECT_EQ(r.damagedAt, t.at);
        }
        EXPECT_EQ(OthersThan(box), std::vector<std::string>());
    }
}

TEST_F(SealedContainer, TellsACutAfterTheLastChunkFromDataBehindIt) {
    const Bytes plain = test::PatternBytes(3 * KR2_CHUNK_SIZE, 5);
    const Bytes original = test::ReadFileBytes(Seal(plain));
    // Two whole chunks remain: the second was not sealed as the last.
    Bytes cut(original.begin(), original.begin() + FirstChunk + 2 * Sealed);
    VectorSource in(cut);
    VectorSink out;
    SealedResult r = OpenStream(in, out, Password);
    EXPECT_EQ(r.code, DamagedError);
    EXPECT_EQ(r.damage, Damage::Truncated);
    // Only verified chunks went out, and not the one that failed.
    EXPECT_EQ(out.bytes, Bytes(plain.begin(), plain.begin() + KR2_CHUNK_SIZE));

    // A whole chunk sealed as another container's last chunk, after our last one.
    Bytes extended = original;
    extended.insert(extended.end(), original.end() - Sealed, original.end());
    VectorSource in2(extended);
    VectorSink out2;
    r = OpenStream(in2, out2, Password);
    EXPECT_EQ(r.code, DamagedError);
    EXPECT_EQ(r.damage, Damage::TrailingData);
    EXPECT_EQ(r.damagedAt, static_cast<int64_t>(original.size()));
}

TEST_F(SealedContainer, AWrongPasswordIsToldApartAndWritesNothing) {
    const std::string box = Seal(test::PatternBytes(1000, 1));
    const SealedResult r = DecryptSealed(box, "correct horsE", "", false);
    EXPECT_EQ(r.code, SealedPasswordError);
    EXPECT_EQ(ProbeSealed(box, "").code, SealedPasswordError);
    EXPECT_EQ(OthersThan(box), std::vector<std::string>());
}

TEST_F(SealedContainer, KeepsNamesOutsideShiftJis) {
    for (const std::string name : {"café.txt", "naïve résumé.pdf", "文件.txt", "\xF0\x9F\x94\x91.key"}) {
        SCOPED_TRACE(name);
        const Bytes plain = test::PatternBytes(50, 9);
        const std::string box = Seal(plain, false, name);
        const SealedResult r = DecryptSealed(box, Password, "", false);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(test::ReadFileBytes(dir_ / name), plain);
        test::RemoveFile(dir_ / name);
        test::RemoveFile(box);
    }
}

TEST_F(SealedContainer, RefusesUnsafeNamesAndPasswordsBeforeWriting) {
    test::WriteFileBytes(dir_ / "a.txt", test::ToBytes("x"));
    SealOptions options;
    options.logN = TestLogN;
    struct Case {
        std::string name, password;
        int logN;
        int32_t code;
    } cases[] = {
        {"..", Password, TestLogN, FileNameError},
        {"a\nb", Password, TestLogN, FileNameError},
        {"a\\b", Password, TestLogN, FileNameError},
        {std::string(KR2_MAX_NAME + 1, 'n'), Password, TestLogN, FileNameError},
        {"a.txt", "", TestLogN, PasswordError},
        {"a.txt", std::string(256, 'p'), TestLogN, PasswordError},
        {"a.txt", "\xFF\xFE", TestLogN, TextEncodingError},
        {"a.txt", Password, KR2_LOGN_MAX + 1, ParameterError},
    };
    for (const Case& c : cases) {
        options.storedName = c.name;
        options.logN = c.logN;
        EXPECT_EQ(EncryptSealed(dir_ / "a.txt", dir_ / "a.kgr", c.password, options, false).code, c.code);
        EXPECT_FALSE(test::PathExists(dir_ / "a.kgr"));
    }
}

TEST_F(SealedContainer, NeverReplacesAFileWithoutLeave) {
    const Bytes plain = test::PatternBytes(10, 2);
    const std::string box = Seal(plain);
    test::WriteFileBytes(dir_ / "source.bin", test::ToBytes("mine"));
    EXPECT_EQ(DecryptSealed(box, Password, "", false).code, TargetExistsError);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "source.bin"), test::ToBytes("mine"));
    EXPECT_EQ(OthersThan(box), std::vector<std::string>{"source.bin"});
    EXPECT_EQ(DecryptSealed(box, Password, "", true).code, 0);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "source.bin"), plain);
}

TEST_F(SealedContainer, FormatOneReadersRefuseItWithoutWriting) {
    for (const bool executable : {false, true}) {
        const std::string box = Seal(test::PatternBytes(100, 4), executable);
        std::uint8_t format = 0;
        std::string name, output;
        EXPECT_EQ(ProbeContainer(box, TestModePassword, format, name), NotContainer);
        EXPECT_EQ(DecryptContainer(box, Password, format, output), PasswordError);
        EXPECT_EQ(OthersThan(box), std::vector<std::string>());
        bool exe = !executable;
        EXPECT_TRUE(IsSealedContainer(box, exe));
        EXPECT_EQ(exe, executable);
        std::remove(box.c_str());
    }
}

TEST_F(SealedContainer, FormatOneContainersAndShortFilesAreNoSealedContainers) {
    bool exe = false;
    test::WriteFileBytes(dir_ / "short.txt", test::ToBytes("KAGIROK"));
    EXPECT_FALSE(IsSealedContainer(dir_ / "short.txt", exe));
    test::WriteFileBytes(dir_ / "empty.txt", Bytes());
    EXPECT_FALSE(IsSealedContainer(dir_ / "empty.txt", exe));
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
