// Command lines and member names: how words are split, and which stored names "e" may use.
#include <gtest/gtest.h>

#include "lha/UnlhaCommandLine.h"
#include "lha/LhaResult.h"
#include "lha/Names.h"

namespace kagiroku {
namespace {

// Runs of blanks or tabs separate words, and quotes group blanks into a word. A backslash stays
// literal even before a closing quote, and quoted pieces join their neighbours: a"b c"d gives "ab
// cd". A blank line gives no words.
TEST(UnlhaCommandLine, QuotesGroupAndBackslashesStay) {
    EXPECT_EQ(SplitCommandLine("e  \"C:\\a b\\x.lzh\"\t\"C:\\a b\\\""),
              (std::vector<std::string>{"e", "C:\\a b\\x.lzh", "C:\\a b\\"}));
    EXPECT_EQ(SplitCommandLine("u a\"b c\"d"), (std::vector<std::string>{"u", "ab cd"}));
    EXPECT_EQ(SplitCommandLine("   "), std::vector<std::string>{});
}

// c is reused across parses, and a later parse shows earlier names, keep files and the overwrite
// switch cleared. The command letter is lowercased, and a word ending in a separator after the
// archive is taken as the folder.
TEST(UnlhaCommandLine, ParsesCommandsSwitchesFoldersAndNames) {
    UnlhaCommandLine c;
    ASSERT_EQ(ParseCommandLine("U arc.lzh dir\\ one.txt \"two words.txt\"", c), kLhaOk);
    EXPECT_EQ(c.command, 'u');
    EXPECT_EQ(c.archive, "arc.lzh");
    EXPECT_EQ(c.folder, "dir\\");
    EXPECT_EQ(c.names, (std::vector<std::string>{"one.txt", "two words.txt"}));

    ASSERT_EQ(ParseCommandLine("e -o arc.lzh out/", c), kLhaOk);
    EXPECT_TRUE(c.overwrite);
    EXPECT_EQ(c.folder, "out/");
    EXPECT_TRUE(c.names.empty());
    EXPECT_TRUE(c.keep.empty());

    // Files to keep, one switch each, blanks quoted.
    ASSERT_EQ(ParseCommandLine("e -kbox.k \"-kmy pw\" -o arc.lzh out/", c), kLhaOk);
    // Each -k carries its text attached and adds one entry, in order.
    EXPECT_EQ(c.keep, (std::vector<std::string>{"box.k", "my pw"}));
    EXPECT_TRUE(c.overwrite);
    EXPECT_EQ(c.archive, "arc.lzh");
    EXPECT_EQ(c.method, &kMethodLh5);  // the default

    // -m or -M followed by one digit picks the method table.
    ASSERT_EQ(ParseCommandLine("u -m7 arc.lzh f", c), kLhaOk);
    EXPECT_EQ(c.method, &kMethodLh7);
    ASSERT_EQ(ParseCommandLine("u -M6 arc.lzh f", c), kLhaOk);
    EXPECT_EQ(c.method, &kMethodLh6);
#ifdef _WIN32
    // On Windows a leading slash starts a switch; elsewhere it begins a path.
    ASSERT_EQ(ParseCommandLine("e /O arc.lzh", c), kLhaOk);
    EXPECT_TRUE(c.overwrite);
#else
    ASSERT_EQ(ParseCommandLine("e /tmp/arc.lzh /tmp/", c), kLhaOk);
    EXPECT_EQ(c.archive, "/tmp/arc.lzh");
    EXPECT_FALSE(c.overwrite);
#endif
}

// Every line here must give kLhaCommandName. They cover an empty line, unknown or doubled command
// letters, "u" with no files, no archive, an unknown switch, -k without text, and -m with no
// digit, an unsupported digit or two digits.
TEST(UnlhaCommandLine, RefusesWhatItCannotDo) {
    UnlhaCommandLine c;
    for (const char* line : {"", "x a.lzh", "a a.lzh f", "ue a.lzh f", "u a.lzh", "u", "e", "e -q a.lzh", "e -o",
                             "e -k a.lzh", "u -m a.lzh f", "u -m4 a.lzh f", "u -m0 a.lzh f", "u -m77 a.lzh f"})
        EXPECT_EQ(ParseCommandLine(line, c), kLhaCommandName) << line;
}

// The header gets only a name and a directory. The call returns ExtractionName's code and writes
// the chosen name into out.
int NameOf(const std::string& stored, std::string& out, const std::string& directory = "") {
    MemberHeader h;
    h.name = stored;
    h.directory = directory;
    return ExtractionName(h, out);
}

TEST(LhaExtractionName, KeepsTheLastComponentOfHarmlessPaths) {
    const struct {
        std::string stored, directory, expected;
    } cases[] = {
        {"a.txt", "", "a.txt"},
        {"dir\\a.txt", "", "a.txt"},
        {"dir/sub/a.txt", "", "a.txt"},
        {"a.txt", "dir\xFFsub", "a.txt"},
        // Japanese names come out in the system's encoding (the literals are Shift-JIS in the
        // Windows build, UTF-8 elsewhere), from Shift-JIS and from UTF-8 alike.
        {"\x83\x5C.txt", "", "ソ.txt"},  // Shift-JIS: the trail byte 0x5C is no separator
        {"d\\\x83\x5C.txt", "", "ソ.txt"},
        {"\x93\xFA\x96\x7B.txt", "", "日本.txt"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "", "日本.txt"},
        {"name with blanks.txt", "", "name with blanks.txt"},
    };
    // The directory and any separators in the name never reach the result; only the last component
    // comes out.
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(NameOf(c.stored, name, c.directory), kLhaOk) << c.stored;
        EXPECT_EQ(name, c.expected) << c.stored;
    }
}

// Absolute paths, drive letters, any ".." component, empty or dot names, a trailing separator,
// control characters and a colon give kLhaUnsafeName. A 1000-byte name gives kLhaLongFileName
// instead. On Windows, device names (even with an extension), wildcards and a trailing dot are
// refused too.
TEST(LhaExtractionName, RefusesHostileNames) {
    const struct {
        std::string stored, directory;
        int code;
    } cases[] = {
        {"/etc/passwd", "", kLhaUnsafeName},
        {"\\Windows\\x.dll", "", kLhaUnsafeName},
        {"C:\\x.txt", "", kLhaUnsafeName},
        {"../../x", "", kLhaUnsafeName},
        {"D/../../D/x", "", kLhaUnsafeName},
        {"..\\x", "", kLhaUnsafeName},
        {"x", "a\xFF..\xFF..", kLhaUnsafeName},
        {"x",
         "\xFF"
         "etc",
         kLhaUnsafeName},
        {"", "", kLhaUnsafeName},
        {".", "", kLhaUnsafeName},
        {"..", "", kLhaUnsafeName},
        {"dir/", "", kLhaUnsafeName},
        {"a\nb", "", kLhaUnsafeName},
        {"a\x7F", "", kLhaUnsafeName},
        {"stream:x", "", kLhaUnsafeName},
        {std::string(1000, 'n'), "", kLhaLongFileName},
#ifdef _WIN32
        {"CON", "", kLhaUnsafeName},
        {"lpt1.txt", "", kLhaUnsafeName},
        {"a?.txt", "", kLhaUnsafeName},
        {"trailing.", "", kLhaUnsafeName},
#endif
    };
    // Only the code is checked; out is not examined when a name is refused.
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(NameOf(c.stored, name, c.directory), c.code) << c.stored;
    }
}

TEST(LhaPaths, FoldersAndJoins) {
    // Either separator at the end marks a folder.
    EXPECT_TRUE(EndsWithFolderMark("C:\\data\\"));
    EXPECT_TRUE(EndsWithFolderMark("out/"));
    EXPECT_FALSE(EndsWithFolderMark("a.lzh"));
#ifdef _WIN32
    // Paths are UTF-8: ソ, whose Shift-JIS form ends in 0x5C, holds no separator byte.
    EXPECT_FALSE(EndsWithFolderMark("ソ"));
    EXPECT_EQ(JoinPath("C:\\data", "a.txt"), "C:\\data\\a.txt");
    EXPECT_EQ(NamePart("C:\\data\\ソ.txt"), "ソ.txt");
    // A drive-relative path keeps the drive and its colon as its folder.
    EXPECT_EQ(FolderPart("C:a.txt"), "C:");
#else
    EXPECT_EQ(JoinPath("/data\\", "a.txt"), "/data/a.txt") << "a folder may end in \\ on Linux too";
    EXPECT_EQ(JoinPath("/data", "a.txt"), "/data/a.txt");
    EXPECT_EQ(NamePart("/data/a b.txt"), "a b.txt");
#endif
    // An empty folder joins to the bare name, with no separator added.
    EXPECT_EQ(JoinPath("", "a.txt"), "a.txt");
}

}  // namespace
}  // namespace kagiroku
