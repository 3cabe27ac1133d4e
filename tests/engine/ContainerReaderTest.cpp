// Reading containers: the probe and its test mode, decryption, bad input, and the decryptor's refusals.
#include <cstdio>

#include "ContainerFixture.h"
#include "engine/files/FileNames.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kagiroku {
namespace {

using test::Bytes;

// Fixture writing reference containers into a temporary folder and running the reader on them.
class ReaderTest : public ::testing::Test {
protected:
    std::string Craft(const std::string& file, const std::string& name, const std::string& key, const Bytes& body,
                      const Bytes& stub = {}) {
        test::WriteFileBytes(dir_ / file, test::ReferenceContainer(name, key, body, stub));
        return dir_ / file;
    }
    // The reader's result; an IoError (a file too short to read) counts as a
    // refusal here.
    EngineResult Probe(const std::string& path, const std::string& password) {
        return Raising([&] { return ProbeContainer(path, password); });
    }
    EngineResult Decrypt(const std::string& path, const std::string& password) {
        return Raising([&] { return DecryptContainer(path, password); });
    }
    // A non-IoError exception still passes through and fails the test.
    template <typename Read>
    EngineResult Raising(Read read) {
        try {
            return read();
        } catch (const IoError&) {
            return Refused(EngineStatus::NotContainer);
        }
    }
    test::TempFolder dir_;
};

// Under TestModePassword the probe tells a stub container from a plain one; a text file is
// NotContainer with no name. The two MZ files end in a stub size of 0 and of 12, the whole 12-byte
// file, and both are LengthMismatch.
TEST_F(ReaderTest, TestModeTellsTheVariant) {
    Craft("p.&xt", "a.txt", "pass", {1, 2, 3});
    Craft("e.EXE", "a.txt", "pass", {1, 2, 3}, test::StandInStub());
    test::WriteFileBytes(dir_ / "text.txt", test::ToBytes("just text"));
    test::WriteFileBytes(dir_ / "zero.exe", {'M', 'Z', 1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
    test::WriteFileBytes(dir_ / "big.exe", {'M', 'Z', 1, 2, 3, 4, 5, 6, 7, 8, 12, 0});
    const EngineResult plain = Probe(dir_ / "p.&xt", TestModePassword);
    EXPECT_TRUE(plain.Ok());
    EXPECT_FALSE(plain.executable);
    const EngineResult executable = Probe(dir_ / "e.EXE", TestModePassword);
    EXPECT_TRUE(executable.Ok());
    EXPECT_TRUE(executable.executable);
    const EngineResult text = Probe(dir_ / "text.txt", TestModePassword);
    EXPECT_EQ(text.status, EngineStatus::NotContainer);
    EXPECT_EQ(text.name, "");
    EXPECT_EQ(Probe(dir_ / "zero.exe", TestModePassword).status, EngineStatus::LengthMismatch);
    EXPECT_EQ(Probe(dir_ / "big.exe", TestModePassword).status, EngineStatus::LengthMismatch);
}

// These are called without Raising, so the raw IoError code is seen: 0 and 2 bytes fail with a
// negative seek, 8 bytes with a read past the end, and decrypting 17 bytes also reads past the
// end.
TEST_F(ReaderTest, ShortFilesRaiseIoError) {
    struct Case {
        const char* file;
        Bytes content;
        int32_t code;
    };
    const Case cases[] = {
        {"empty.&xt", {}, IoNegativeSeek},
        {"two.exe", {1, 2}, IoNegativeSeek},
        {"eight.txt", test::ToBytes("12345678"), IoReadBeyondEnd},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(dir_ / c.file, c.content);
        EXPECT_EQ(test::IoCodeOf([&] { ProbeContainer(dir_ / c.file, TestModePassword); }), c.code) << c.file;
    }
    test::WriteFileBytes(dir_ / "seventeen.txt", test::ToBytes("0123456789abcdefg"));
    EXPECT_EQ(test::IoCodeOf([&] { DecryptContainer(dir_ / "seventeen.txt", "pass"); }), IoReadBeyondEnd);
}

// Passwords differing in case or length, and the empty one, all give WrongPassword with no name or
// output path; an ordinary text file long enough to read is also WrongPassword.
TEST_F(ReaderTest, WrongPasswordsAreWrongPasswords) {
    const std::string path = Craft("p.&xt", "a.txt", "pass", {1, 2, 3});
    const auto before = test::TakeSnapshot(dir_.Path());
    for (const char* wrong : {"pasS", "pas", "passw", ""}) {
        const EngineResult probed = Probe(path, wrong);
        EXPECT_EQ(probed.status, EngineStatus::WrongPassword) << wrong;
        EXPECT_EQ(probed.name, "");
        const EngineResult decrypted = Decrypt(path, wrong);
        EXPECT_EQ(decrypted.status, EngineStatus::WrongPassword) << wrong;
        EXPECT_EQ(decrypted.outputPath, "");
    }
    test::WriteFileBytes(dir_ / "text.txt", test::ToBytes("a text of eighteen bytes or more"));
    EXPECT_EQ(Decrypt(dir_ / "text.txt", "pass").status, EngineStatus::WrongPassword);
    // Removing the text file restores the starting folder, so the snapshot can only differ by
    // files the reader wrote.
    std::remove((dir_ / "text.txt").c_str());
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
}

// A cut or appended container moves the length byte: when the password still
// opens KeyCheck that is damage, not a wrong password; nothing is written.
TEST_F(ReaderTest, AMovedLengthByteUnderTheRightPasswordIsDamage) {
    // No stub, so the last byte of full is the password length 4.
    const Bytes full = test::ReferenceContainer("a.txt", "pass", test::PatternBytes(300, 3), {});
    const auto before = test::TakeSnapshot(dir_.Path());
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"cut by 1", Bytes(full.begin(), full.end() - 1)},
        {"cut by 100", Bytes(full.begin(), full.end() - 100)},
        {"1 appended",
         [&] {
             Bytes b = full;
             b.push_back(0x5A);
             return b;
         }()},
        {"the length byte changed",
         [&] {
             Bytes b = full;
             // A length byte of 5 no longer matches the 4-byte "pass".
             b.back() = 5;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(dir_ / "c.&xt", c.bytes);
        const auto damaged = test::TakeSnapshot(dir_.Path());
        EXPECT_EQ(Probe(dir_ / "c.&xt", "pass").status, EngineStatus::EndDamaged);
        EXPECT_EQ(Decrypt(dir_ / "c.&xt", "pass").status, EngineStatus::EndDamaged);
        // The same damaged file under a wrong password stays WrongPassword, so damage is only
        // reported once the password is right.
        EXPECT_EQ(Decrypt(dir_ / "c.&xt", "pasS").status, EngineStatus::WrongPassword);
        EXPECT_EQ(test::TakeSnapshot(dir_.Path()), damaged);
    }
    std::remove((dir_ / "c.&xt").c_str());
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
}

TEST_F(ReaderTest, TestModePasswordIsAnOrdinaryPasswordForDecryption) {
    const std::string path = Craft("p.&xt", "a.txt", TestModePassword, {9, 8, 7});
    // Probing with TestModePassword reads the magic only, but decryption uses it as the
    // container's own password and restores the 3 bytes.
    const EngineResult probed = Probe(path, TestModePassword);
    EXPECT_TRUE(probed.Ok());
    EXPECT_EQ(probed.size, 0) << "test mode reads the magic only";
    EXPECT_EQ(Decrypt(path, TestModePassword).size, 3);
    EXPECT_EQ(test::ReadFileBytes(dir_ / "a.txt"), (Bytes{9, 8, 7}));
}

TEST_F(ReaderTest, DecryptionReplacesAFileOfTheStoredName) {
    const std::string path = Craft("p.&xt", "a.txt", "pass", {1, 2, 3});
    test::WriteFileBytes(dir_ / "a.txt", test::PatternBytes(50000, 1));
    const EngineResult restored = Decrypt(path, "pass");
    EXPECT_EQ(restored.size, 3);
    EXPECT_EQ(restored.outputPath, dir_ / "a.txt");
    // Only 3 bytes remain, so the old 50000-byte file was replaced whole, not overwritten in part.
    EXPECT_EQ(test::ReadFileBytes(dir_ / "a.txt"), (Bytes{1, 2, 3}));
}

// A plain container named .exe is read as a stub container and fails; a stub container named .&xt
// is read as plain, giving NotContainer in test mode and WrongPassword on decrypt, with nothing
// written.
TEST_F(ReaderTest, RenamedContainersAreReadAsTheOtherVariant) {
    Craft("plain.exe", "a.txt", "pass", test::PatternBytes(100, 1));
    Craft("exe.&xt", "a.txt", "pass", test::PatternBytes(100, 1), test::StandInStub());
    const auto before = test::TakeSnapshot(dir_.Path());
    EXPECT_FALSE(Probe(dir_ / "plain.exe", "pass").Ok());
    EXPECT_FALSE(Decrypt(dir_ / "plain.exe", "pass").Ok());
    EXPECT_EQ(Probe(dir_ / "exe.&xt", TestModePassword).status, EngineStatus::NotContainer);
    EXPECT_EQ(Decrypt(dir_ / "exe.&xt", "pass").status, EngineStatus::WrongPassword);
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
}

TEST_F(ReaderTest, ExecutableLastBlocksJustBelowABlockAreRestored) {
    // Bodies 2 and 1 bytes short of one and of two blocks, with a stub, so the last block is
    // short; probe and decrypt must report the exact size and restore the body.
    for (int32_t size : {10238, 10239, 20478, 20479}) {
        const Bytes body = test::PatternBytes(static_cast<std::size_t>(size), 3);
        const std::string path = Craft("x.exe", "b.bin", "12345", body, test::StandInStub());
        EXPECT_EQ(Probe(path, "12345").size, size);
        EXPECT_EQ(Decrypt(path, "12345").size, size);
        EXPECT_EQ(test::ReadFileBytes(dir_ / "b.bin"), body);
    }
}

// A truncated container may still read as one when its new last byte happens
// to equal the password's length: then the format cannot tell, and the shorter
// body is restored. Every other cut must change nothing.
bool CutStillReads(const Bytes& full, std::size_t cut, std::size_t nameLength, const Bytes& stub,
                   std::uint8_t keyLength) {
    // The fixed part is 18 header bytes, the length byte and at least one body byte, e.g. 25 for a
    // 5-byte name; a stub adds its own size and the two size bytes, which must still match it.
    if (stub.empty()) return cut >= 20 + nameLength && full[cut - 1] == keyLength;
    return cut >= stub.size() + 22 + nameLength && full[cut - 3] == keyLength &&
           (full[cut - 2] | (full[cut - 1] << 8)) == static_cast<int>(stub.size());
}

TEST_F(ReaderTest, TruncatedContainersChangeNothing) {
    const Bytes body = test::PatternBytes(200, 5);
    for (bool executable : {false, true}) {
        const Bytes stub = executable ? test::StandInStub(300) : Bytes();
        const Bytes full = test::ReferenceContainer("a.txt", "pass", body, stub);
        const std::string file = executable ? "cut.exe" : "cut.&xt";
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            test::WriteFileBytes(dir_ / file, Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
            const auto before = test::TakeSnapshot(dir_.Path());
            // 5 is the length of "a.txt" and 4 that of "pass".
            const bool reads = CutStillReads(full, cut, 5, stub, 4);
            const EngineResult probed = Probe(dir_ / file, "pass");
            const EngineResult decrypted = Decrypt(dir_ / file, "pass");
            // The test-mode probe's result is ignored; it must only leave the folder unchanged.
            Probe(dir_ / file, TestModePassword);
            if (reads) {
                EXPECT_TRUE(decrypted.Ok()) << cut;
                EXPECT_EQ(decrypted.size, probed.size) << cut;
                // A cut that still reads writes a.txt; removing it keeps the next cut's snapshot
                // comparable.
                EXPECT_EQ(std::remove((dir_ / "a.txt").c_str()), 0) << cut;
            } else {
                EXPECT_FALSE(probed.Ok()) << cut;
                EXPECT_FALSE(decrypted.Ok()) << cut;
                EXPECT_EQ(decrypted.size, 0) << cut;
                EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before) << cut;
            }
        }
    }
}

// Pattern files of many sizes, named as either variant or with no extension, must be refused under
// both passwords with the folder unchanged.
TEST_F(ReaderTest, RandomFilesChangeNothing) {
    for (const char* file : {"r.&xt", "r.exe", "r"}) {
        for (std::size_t size : {1u, 2u, 3u, 9u, 17u, 18u, 19u, 40u, 1000u, 70000u}) {
            test::WriteFileBytes(dir_ / file, test::PatternBytes(size, static_cast<std::uint32_t>(size)));
            const auto before = test::TakeSnapshot(dir_.Path());
            for (const char* password : {"pass", TestModePassword}) {
                EXPECT_FALSE(Probe(dir_ / file, password).Ok()) << file << size;
                EXPECT_FALSE(Decrypt(dir_ / file, password).Ok()) << file << size;
            }
            EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before) << file << size;
        }
    }
}

// A header with an empty body is LengthMismatch, reporting neither size nor name, and writes
// nothing.
TEST_F(ReaderTest, HeaderWithoutABodyIsALengthMismatch) {
    const std::string path = Craft("p.&xt", "a.txt", "pass", {});
    const auto before = test::TakeSnapshot(dir_.Path());
    const EngineResult probed = Probe(path, "pass");
    EXPECT_EQ(probed.status, EngineStatus::LengthMismatch);
    EXPECT_EQ(probed.size, 0) << "a refusal carries no size";
    EXPECT_EQ(probed.name, "");
    EXPECT_EQ(Decrypt(path, "pass").status, EngineStatus::LengthMismatch);
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
}

// Stored names come from outside: one that would leave the container's folder
// or name a device is refused before any file is created.
TEST_F(ReaderTest, UnsafeStoredNamesAreRefused) {
    // Separators of either kind, a drive prefix, dot names, a control character and a UNC prefix;
    // Windows adds device names and a name of only dots.
    std::vector<std::string> names = {"..\\up.txt", "../up.txt", "sub/x.txt", "sub\\x.txt",    "C:x.txt",
                                      ".",          "..",        "a\tb",      "\\\\srv\\share"};
#ifdef _WIN32
    names.insert(names.end(), {"CON", "nul.txt", "..."});
#endif
    for (const auto& name : names) {
        // A fresh folder per name lets "../up.txt" be checked in the folder just above it.
        test::TempFolder dir;
        test::WriteFileBytes(dir / "c.&xt", test::ReferenceContainer(name, "pass", {1, 2, 3}));
        const auto before = test::TakeSnapshot(dir.Path());
        const EngineResult refused = DecryptContainer(dir / "c.&xt", "pass");
        EXPECT_EQ(refused.status, EngineStatus::UnsafeStoredName) << test::Hex(name);
        EXPECT_EQ(refused.outputPath, "");
        EXPECT_EQ(test::TakeSnapshot(dir.Path()), before);
        EXPECT_FALSE(test::PathExists(dir / "../up.txt"));
    }
}

TEST_F(ReaderTest, TrailByteBackslashBelongsToTheName) {
    // 表 (95 5C) and ソ (83 5C) end in a backslash byte.
    const std::string path = Craft("c.&xt", "\x95\x5C\x83\x5C.txt", "pass", {4, 5});
    const EngineResult restored = Decrypt(path, "pass");
    EXPECT_EQ(restored.size, 2);
    // A byte split would take 0x5C as a separator and refuse the name; read by CP932 characters
    // the name stays whole.
    const std::string expected = ExtractFilePath(path) + "表ソ.txt";
    EXPECT_EQ(restored.outputPath, expected);
    EXPECT_EQ(test::ReadFileBytes(expected), (Bytes{4, 5}));
    const EngineResult probed = Probe(path, "pass");
    EXPECT_EQ(probed.size, 2);
    EXPECT_EQ(probed.name, "表ソ.txt");
}

TEST_F(ReaderTest, ContainerIsNeverItsOwnOutput) {
    // A stored name equal to the container's own file name must be refused as OutputIsInput,
    // naming the container as input; on Windows a name differing only in case counts as the same
    // file.
    std::vector<std::pair<std::string, std::string>> cases = {{"x.&xt", "x.&xt"}};
#ifdef _WIN32
    cases.push_back({"Y.&XT", "y.&xt"});
#endif
    for (const auto& c : cases) {
        const std::string path = Craft(c.first, c.second, "pass", test::PatternBytes(30000, 8));
        const auto before = test::TakeSnapshot(dir_.Path());
        const EngineResult refused = Decrypt(path, "pass");
        EXPECT_EQ(refused.status, EngineStatus::OutputIsInput) << c.first;
        EXPECT_EQ(refused.input, RunInput::Container) << c.first;
        EXPECT_TRUE(SameFileName(refused.outputPath, path));
        EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
    }
#ifndef _WIN32
    // A hard link makes h.txt another name for the container itself, so the reader must spot the
    // same file under a different name.
    const std::string path = Craft("c.&xt", "h.txt", "pass", {1});
    ASSERT_EQ(link(path.c_str(), (dir_ / "h.txt").c_str()), 0);
    const auto before = test::TakeSnapshot(dir_.Path());
    EXPECT_EQ(Decrypt(path, "pass").status, EngineStatus::OutputIsInput);
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
#endif
}

TEST_F(ReaderTest, NamesAndPasswordsGoThroughCp932) {
    const std::string path = Craft("c.&xt", "\x93\xFA\x96\x7B.txt", "\xCA\xDF\xBD\x8C\xAE", {1, 2});
    // The password is given in UTF-8 and converted to CP932 before use, and the stored name comes
    // back converted; a password with no CP932 form is PasswordNotStorable for both calls.
    const EngineResult probed = Probe(path, "ﾊﾟｽ鍵");
    EXPECT_EQ(probed.size, 2);
    EXPECT_EQ(probed.name, "日本.txt");
    EXPECT_EQ(Probe(path, "\xF0\x9F\x94\x91").status, EngineStatus::PasswordNotStorable);
    EXPECT_EQ(Decrypt(path, "\xF0\x9F\x94\x91").status, EngineStatus::PasswordNotStorable);
    const EngineResult restored = Decrypt(path, "ﾊﾟｽ鍵");
    EXPECT_EQ(restored.size, 2);
    EXPECT_EQ(restored.outputPath, dir_ / "日本.txt");
    // A stored name that is no valid CP932 cannot become a name of ours.
    const std::string broken = Craft("b.&xt", "ab\x81", "pass", {1});
    const auto before = test::TakeSnapshot(dir_.Path());
    // The stored name ends in a CP932 lead byte with no trail byte.
    EXPECT_EQ(Probe(broken, "pass").status, EngineStatus::UnsafeStoredName);
    EXPECT_EQ(Decrypt(broken, "pass").status, EngineStatus::UnsafeStoredName);
    EXPECT_EQ(test::TakeSnapshot(dir_.Path()), before);
}

}  // namespace
}  // namespace kagiroku
