// The stub's name rules and its deciphering, checked against the engine's cipher.
#include <gtest/gtest.h>

#include <string>

#include "engine/format1/Cipher.h"
#include "stub/Stub.h"

namespace {

uint32_t DosDirPart(const std::string& path) { return DirPartLength(path.c_str(), "\\:", 1); }

TEST(StubNamesTest, DirectoryPartFollowsMsDosRules) {
    struct Case {
        std::string path, dir;
    } cases[] = {
        {"C:\\DOC\\MEMO.TXT", "C:\\DOC\\"},
        {"C:MEMO.TXT", "C:"},
        {"MEMO.EXE", ""},
        {"", ""},
        {"\\", "\\"},
        {"C:\\A/B.EXE", "C:\\"},                    // "/" is no separator
        {"C:\\\x95\x5c\\X.EXE", "C:\\\x95\x5c\\"},  // 表 ends in 0x5C: kept inside
        {"C:\\\x95\x5cX.EXE", "C:\\"},              // a file named 表X.EXE
        {"C:\\\x83\x5c\x83\x5c", "C:\\"},           // ソソ: two trail bytes 0x5C
        {"C:\\AB\\\x95", "C:\\AB\\"},               // a lead byte at the very end
        {"\xb1\\X", "\xb1\\"},                      // half-width kana is one byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.path.substr(0, DosDirPart(c.path)), c.dir) << c.path;
    }
}

TEST(StubNamesTest, ExtractDirOfTheConsoleBuildUsesSlash) {
    char dir[STUB_TEXT_MAX + 1];
    struct Case {
        std::string path, dir;
    } cases[] = {
        {"/tmp/a/c.exe", "/tmp/a/"},
        {"c.exe", ""},
        {"a\\b:c.exe", ""},
        {"/c.exe", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractDir(c.path.c_str(), dir), c.dir.size()) << c.path;
        EXPECT_EQ(std::string(dir), c.dir) << c.path;
    }
}

TEST(StubNamesTest, StoredNamesThatLeaveTheFolderOrHideBytesAreRefused) {
    const std::string safe[] = {
        "MEMO.TXT",
        "a b.txt",
        ".profile",
        "CONSOLE.TXT",
        "COM10",
        "\x95\x5c.TXT",      // 表.TXT: trail byte 0x5C
        "\x83\x5c\x83\x7c",  // ソ|: trail bytes 0x5C and 0x7C
        "\xb1\xb2\xb3.TXT",  // half-width kana
        std::string(254, 'n'),
    };
    const std::string refused[] = {
        "",
        ".",
        "..",
        "...",  // Windows drops trailing dots and spaces: another name
        "x..",
        "a.txt ",
        "CON",  // devices, with any extension and in any case
        "nul.txt",
        "Com1.log",
        "LPT9",
        "conout$",
        "a\\b",
        "..\\x",
        "C:x",
        "a:",
        "a/b",
        "../x",
        "/x",
        std::string("a\0b", 3),
        "a\tb",
        "a\x1f",
        "a\x7f",
        "x\x95",         // a lead byte without its trail byte
        "\x95\x0a.TXT",  // a lead byte followed by a control byte
        "\x95\x7f",
        "\x95\x3f",  // bytes that are no trail byte
    };
    for (const std::string& name : safe) {
        EXPECT_TRUE(
            StoredNameIsSafe(reinterpret_cast<const unsigned char*>(name.data()), static_cast<uint32_t>(name.size())))
            << name;
    }
    for (const std::string& name : refused) {
        EXPECT_FALSE(
            StoredNameIsSafe(reinterpret_cast<const unsigned char*>(name.data()), static_cast<uint32_t>(name.size())))
            << name;
    }
}

// Every block the engine enciphers, the stub deciphers at the same length:
// the fold rule below the password's length and the rotate rule from it on,
// a word at a time over whole 8-byte groups and byte by byte after them, with
// every rotation the checksum can start from.
TEST(StubCipherTest, UndoesTheEnginesEncipheringOnBothSidesOfThePasswordLength) {
    const size_t passwordLengths[] = {1, 4, 8, 9, 40, 255};
    const int32_t blockLengths[] = {1, 3, 7, 8, 9, 15, 16, 17, 39, 40, 41, 254, 255, 256, 10233, 10239, 10240};
    for (size_t pl : passwordLengths) {
        for (unsigned turn = 0; turn < 8; ++turn) {
            std::string password;
            for (size_t i = 0; i < pl; ++i)
                password += static_cast<char>(0x21 + (i * 37) % 200);
            // The checksum's low three bits (the rotation at position 0) become turn.
            uint8_t checksum = 0;
            for (char c : password)
                checksum ^= static_cast<uint8_t>(c);
            password[0] = static_cast<char>(password[0] ^ ((checksum ^ turn) & 7));
            StubPassword stubPassword{};
            password.copy(reinterpret_cast<char*>(stubPassword.bytes), pl);
            stubPassword.length = static_cast<uint32_t>(pl);
            static StubKey key;
            PrepareKey(&stubPassword, &key);
            ASSERT_EQ(key.checksum & 7, turn);
            for (int32_t n : blockLengths) {
                // One byte in, so that the words are read off their natural bounds.
                std::string plain(static_cast<size_t>(n) + 1, '\0');
                for (int32_t i = 0; i <= n; ++i)
                    plain[i] = static_cast<char>(i * 7 + pl);
                std::string block = plain;
                kagiroku::EncipherBlock(password, reinterpret_cast<uint8_t*>(block.data() + 1), n);
                DecipherBlock(&key, reinterpret_cast<unsigned char*>(block.data() + 1), static_cast<uint32_t>(n));
                EXPECT_EQ(block, plain) << "password " << pl << " turn " << turn << " block " << n;
            }
        }
    }
}

TEST(StubCipherTest, RotateTurnsRightByTheLowThreeBits) {
    EXPECT_EQ(Rotate(0x81, 1), 0xC0);
    EXPECT_EQ(Rotate(0x81, 9), 0xC0);
    EXPECT_EQ(Rotate(0x81, 8), 0x81);
    EXPECT_EQ(Rotate(0x81, 0), 0x81);
    EXPECT_EQ(Rotate(0x01, 7), 0x02);
}

}  // namespace
