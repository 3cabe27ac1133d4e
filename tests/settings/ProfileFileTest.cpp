// Our own INI layer (Linux): byte-exact rewrites, line breaks, and safe whole-file replacement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/files/NewFile.h"
#include "settings/ProfilePlatform.h"
#include "tests/settings/SettingsTestFiles.h"

namespace kagiroku {
namespace {

using ProfileFileTest = SettingsFileTest;

// Takes the file first to match the settings helpers, then passes the arguments on in the Windows
// order.
bool Write(const std::string& file, const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, file.c_str());
}

// Section and key names match case-insensitively and are trimmed, so "main"/"key" find "  [ Main ]
// " and give the value without its spaces. The new key goes after the section's last non-blank
// line, before the blank line. The new section follows the last line once a break has been added
// to it.
TEST_F(ProfileFileTest, LinesItDoesNotTouchKeepEveryByte) {
    const std::string before =
        "; top comment\r\n"
        "\r\n"
        "  [ Main ]  \r\n"
        "  Key = spaced value  \r\n"
        "junk without equals\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1";  // no line break at the end
    test::WriteFile(ini_, before);
    EXPECT_EQ(ReadSettingText(ini_, "main", "key", ""), "spaced value");
    ASSERT_TRUE(Write(ini_, "Main", "New", "n"));
    ASSERT_TRUE(Write(ini_, "Third", "y", "2"));
    const std::string after =
        "; top comment\r\n"
        "\r\n"
        "  [ Main ]  \r\n"
        "  Key = spaced value  \r\n"
        "junk without equals\r\n"
        "New=n\r\n"
        "\r\n"
        "[Other]\r\n"
        "x=1\r\n"
        "[Third]\r\n"
        "y=2\r\n";
    EXPECT_EQ(ReadBytes(ini_), after);
}

// A replaced line is rewritten as key=value, without the old spaces but with the stored spelling
// "MyKey". In the second file the break style comes from the first line (\n), and the stray final
// \r is rewritten as that break.
TEST_F(ProfileFileTest, ReplacingAValueKeepsTheKeysSpellingAndTheLineBreak) {
    test::WriteFile(ini_, "[S]\nMyKey = old\nz=1\n");
    ASSERT_TRUE(Write(ini_, "s", "MYKEY", "new"));
    ASSERT_TRUE(Write(ini_, "s", "added", "a"));
    EXPECT_EQ(ReadBytes(ini_), "[S]\nMyKey=new\nz=1\nadded=a\n");
    test::WriteFile(ini_, "[S]\nk=1\r");
    ASSERT_TRUE(Write(ini_, "T", "y", "2"));
    EXPECT_EQ(ReadBytes(ini_), "[S]\nk=1\n[T]\ny=2\n");
}

// Duplicates resolve to the first: the first a is read and erased, and b in the second [S] is
// never seen. Erasing a section with a null key drops every [S] and leaves an empty file.
TEST_F(ProfileFileTest, NullValueRemovesOneKeyAndFirstSectionAndKeyWin) {
    test::WriteFile(ini_, "[S]\na=1\na=2\n[S]\nb=3\n");
    EXPECT_EQ(ReadSettingInt(ini_, "S", "a", 0), 1);
    EXPECT_EQ(ReadSettingInt(ini_, "S", "b", 0), 0);  // only the first [S] is searched
    ASSERT_TRUE(Write(ini_, "S", "a", nullptr));
    EXPECT_EQ(ReadBytes(ini_), "[S]\na=2\n[S]\nb=3\n");
    ASSERT_TRUE(Write(ini_, "S", nullptr, nullptr));  // every [S] goes
    EXPECT_EQ(ReadBytes(ini_), "");
}

// Unlike ParseIntText, this reads digits up to the first non-digit (12AB gives 12). It negates in
// unsigned arithmetic and wraps past 2^32, so 4294967297 gives 1. "abc" gives 0, not the default
// 5, because the key exists.
TEST_F(ProfileFileTest, IntegerFormsOfTheWindowsFunction) {
    struct Case {
        const char* stored;
        uint32_t expected;
    };
    const Case cases[] = {{"+7", 7},         {"-0x10", 0xFFFFFFF0u},     {"12AB", 12}, {"abc", 0}, {"0x", 0},
                          {"4294967297", 1}, {"0xFFFFFFFF", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Write(ini_, "S", "k", c.stored));
        EXPECT_EQ(GetPrivateProfileIntA("S", "k", 5, ini_.c_str()), c.expected) << c.stored;
    }
}

// A 4-byte buffer holds three characters and the NUL. The return value counts the copied bytes,
// and the default string is cut the same way.
TEST_F(ProfileFileTest, StringReadCutsToTheBufferAndCountsTheBytes) {
    ASSERT_TRUE(Write(ini_, "S", "k", "abcdef"));
    char buffer[4];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buffer, sizeof buffer, ini_.c_str()), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(GetPrivateProfileStringA("S", "missing", "default", buffer, sizeof buffer, ini_.c_str()), 3u);
    EXPECT_STREQ(buffer, "def");
}

// Any of these refusals must leave the file byte-for-byte as it was.
TEST_F(ProfileFileTest, NamesAndValuesThatWouldBreakTheLineFormatAreRefused) {
    test::WriteFile(ini_, "[S]\nk=v\n");
    EXPECT_FALSE(Write(ini_, "S", "k", "two\nlines"));
    EXPECT_FALSE(Write(ini_, "S", "k", "cr\rhere"));
    EXPECT_FALSE(Write(ini_, "S]x", "k", "v"));
    EXPECT_FALSE(Write(ini_, "S\n[T", "k", "v"));
    EXPECT_FALSE(Write(ini_, "S", "k=x", "v"));
    EXPECT_FALSE(Write(ini_, "", "k", "v"));
    EXPECT_FALSE(Write(ini_, "S", "", "v"));
    EXPECT_EQ(ReadBytes(ini_), "[S]\nk=v\n");
}

// Both ways a new file is made: without a name, and under a fresh name where
// the file system has no unnamed files.
TEST_F(ProfileFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    // 207 bytes, more than the 64-byte limit set below, so the new contents cannot be written.
    const std::string before = "[S]\nk=" + std::string(200, 'o') + "\n";
    for (const bool named : {false, true}) {
        test::WriteFile(ini_, before);
        // The loop runs twice: once with unnamed files allowed, and once with them refused so a
        // named temporary file is used instead.
        testing::RefuseUnnamedFiles(named);
        // A file-size limit below the new contents makes the write fail like a full disk.
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        small.rlim_cur = 64;
        // Without ignoring SIGXFSZ, exceeding the limit would kill the test process instead of
        // failing the write.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool wrote = Write(ini_, "S", "k", std::string(300, 'n').c_str());
        // The limit and handler are restored right after the write, so the checks and the next
        // write run without the limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(wrote) << named;
        EXPECT_EQ(ReadBytes(ini_), before) << named;
        // One entry in the folder means the failed attempt left no temporary file behind.
        EXPECT_EQ(test::ListFolder(dir_).size(), 1u) << named;
        // The same form writes when the file may grow.
        EXPECT_TRUE(Write(ini_, "S", "k", "short")) << named;
        EXPECT_EQ(ReadBytes(ini_), "[S]\nk=short\n") << named;
        EXPECT_EQ(test::ListFolder(dir_).size(), 1u) << named;
        testing::RefuseUnnamedFiles(false);
    }
}

// A folder at the name counts as unreadable: the write fails, and the folder is not swapped for a
// file.
TEST_F(ProfileFileTest, SomethingUnreadableInThePlaceOfTheFileIsNotReplaced) {
    std::filesystem::create_directory(ini_);
    EXPECT_FALSE(Write(ini_, "S", "k", "v"));
    EXPECT_TRUE(std::filesystem::is_directory(ini_));
}

// The umask of 022 would allow 0644, so the 0600 result shows the store limits new files to the
// owner itself. The second write replaces the file yet keeps the 0640 given by chmod.
TEST_F(ProfileFileTest, ANewFileIsOwnerOnlyAndAReplacedOneKeepsItsPermissions) {
    const mode_t previous = umask(022);
    ASSERT_TRUE(Write(ini_, "S", "k", "1"));
    struct stat info;
    ASSERT_EQ(stat(ini_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(chmod(ini_.c_str(), 0640), 0);
    ASSERT_TRUE(Write(ini_, "S", "k", "2"));
    umask(previous);
    ASSERT_EQ(stat(ini_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(ini_), "[S]\nk=2\n");
}

// A link, a FIFO or a folder at the settings file's name is never read through,
// waited on or replaced: the store sees no file, and writes leave it and
// everything outside as they were.
TEST_F(ProfileFileTest, NothingButARegularFileAtTheNameIsReadOrReplaced) {
    // Reading through the link would give 7 instead of the default 5, and writing through it would
    // change this file.
    const std::string outside = Path("outside.INI");
    const std::string missing = Path("missing.INI");
    test::WriteFile(outside, "[S]\nk=7\n");
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"link to a settings file", [&] { std::filesystem::create_symlink(outside, ini_); }},
        {"link to a missing file", [&] { std::filesystem::create_symlink(missing, ini_); }},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(ini_.c_str(), 0600), 0); }},
        {"folder", [&] { std::filesystem::create_directory(ini_); }},
    };
    // The planted type is read without following links so it can be compared after the writes.
    // Once it is removed, outside.INI should be the only entry, so no temporary file remains.
    for (const auto& c : cases) {
        c.plant();
        const auto kind = std::filesystem::symlink_status(ini_).type();
        std::string file = ini_;
        EXPECT_FALSE(ResolveSettingsFile(file)) << c.what;
        EXPECT_EQ(ReadSettingInt(ini_, "S", "k", 5), 5) << c.what;
        WriteSettingText(ini_, "S", "k", "8");
        EXPECT_FALSE(Write(ini_, "T", "x", "1")) << c.what;
        StringVector list({"a", "b"});
        SaveList(ini_, "L", "L", list);
        EXPECT_EQ(std::filesystem::symlink_status(ini_).type(), kind) << c.what;
        EXPECT_EQ(ReadBytes(outside), "[S]\nk=7\n") << c.what;
        EXPECT_FALSE(test::PathExists(missing)) << c.what;
        std::filesystem::remove(ini_);
        EXPECT_EQ(test::ListFolder(dir_).size(), 1u) << c.what << ": no temporary file";
    }
}

// Erasing from a missing file succeeds and leaves nothing behind.
TEST_F(ProfileFileTest, EraseOfAMissingSectionCreatesNoFile) {
    EXPECT_TRUE(Write(ini_, "S", nullptr, nullptr));
    EXPECT_FALSE(test::PathExists(ini_));
}

}  // namespace
}  // namespace kagiroku
