// File-name rules: parts of a name, extension changes, sameness and safe stored names.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/format1/Container.h"
#include "engine/format/ContainerLayout.h"
#include "engine/files/FileNames.h"
#include "engine/format/StoredName.h"
#include "engine/files/FilePlatform.h"
#include "tests/support/TwoStepWriter.h"
#include "engine/format1/StoredNameCp932.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kagiroku {
namespace {

// One path with the expected result of each of the four splitting functions. dir keeps its
// trailing separator, and ext keeps its dot (empty when there is none). bodyTemp swaps the
// extension for ".~@@", or appends that when the name has no extension.
struct PartsCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    const char* bodyTemp;
};

#ifdef _WIN32
// Names are UTF-8: 表 and ソ, whose Shift-JIS forms end in 0x5C, are bytes of
// their own there, and no byte of a character is ever a separator.
const PartsCase partsCases[] = {
    {"C:\\doc\\a.txt", "C:\\doc\\", "a.txt", ".txt", "C:\\doc\\a.~@@"},
    {"C:a.b.c", "C:", "a.b.c", ".c", "C:a.b.~@@"},
    {"C:\\doc.d\\README", "C:\\doc.d\\", "README", "", "C:\\doc.d\\README.~@@"},
    {"C:\\doc\\表.txt", "C:\\doc\\", "表.txt", ".txt", "C:\\doc\\表.~@@"},
    {"ソソ", "", "ソソ", "", "ソソ.~@@"},
    {"C:\\café\\\xF0\x9F\x94\x91.key", "C:\\café\\", "\xF0\x9F\x94\x91.key", ".key", "C:\\café\\\xF0\x9F\x94\x91.~@@"},
    {"a.", "", "a.", ".", "a.~@@"},
    {"C:\\doc\\", "C:\\doc\\", "", "", "C:\\doc\\.~@@"},
};
#else
// Here only '/' separates, so a Windows-style path stays one name, yet its extension is still
// found after the last dot. A dot in a directory, as in "doc.d", is never taken as the extension.
const PartsCase partsCases[] = {
    {"/doc/a.txt", "/doc/", "a.txt", ".txt", "/doc/a.~@@"},
    {"a.b.c", "", "a.b.c", ".c", "a.b.~@@"},
    {"/doc.d/README", "/doc.d/", "README", "", "/doc.d/README.~@@"},
    {"/doc/表.txt", "/doc/", "表.txt", ".txt", "/doc/表.~@@"},
    {"C:\\doc\\a.txt", "", "C:\\doc\\a.txt", ".txt", "C:\\doc\\a.~@@"},
    {"a.", "", "a.", ".", "a.~@@"},
    {"/doc/", "/doc/", "", "", "/doc/.~@@"},
};
#endif

// SCOPED_TRACE tags each failure with the row's path, since the loop alone would not show which
// row failed.
TEST(FileNames, SplitsAndChangesNames) {
    for (const auto& c : partsCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path), c.dir);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(BodyTempPath(c.path), c.bodyTemp);
    }
}

// "x.exe.&xt" shows that only the last extension counts. "exe" shows that a bare name without a
// dot is not an executable container name, though its letters match.
TEST(FileNames, ExtensionsCompareWithoutAsciiCase) {
    EXPECT_TRUE(IsExecutableContainerName("x.EXE"));
    EXPECT_TRUE(IsExecutableContainerName("x.Exe"));
    EXPECT_FALSE(IsExecutableContainerName("x.exe.&xt"));
    EXPECT_FALSE(IsExecutableContainerName("exe"));
    EXPECT_TRUE(SameExtension(".LZH", ".lzh"));
    // Only ASCII letters fold: a double-byte letter stays as it is.
    EXPECT_EQ(LowerAscii("AbC\x82\x60Z"), "abc\x82\x60z");
}

// StubTempPath keeps the program's directory but replaces the whole file name with "_#_.~@@".
// BodyTempPath, by contrast, keeps the name's body.
TEST(FileNames, StubTempLiesBesideTheProgram) {
#ifdef _WIN32
    EXPECT_EQ(StubTempPath("C:\\Tools\\KagiRoku.exe"), "C:\\Tools\\_#_.~@@");
#else
    EXPECT_EQ(StubTempPath("/opt/kagiroku/bin/kagiroku"), "/opt/kagiroku/bin/_#_.~@@");
#endif
    // Only checks that some file name comes back, since where the test binary lies differs between
    // builds.
    EXPECT_FALSE(ExtractFileName(ProgramPath()).empty());
}

// SameFileName compares text and needs no files: both names are expanded and lowercased in ASCII
// first, so a relative and a dotted spelling of one path match.
TEST(FileNames, SameNameAfterExpansionAndAsciiLowerCase) {
    EXPECT_TRUE(SameFileName("a.txt", "A.TXT"));
#ifdef _WIN32
    EXPECT_TRUE(SameFileName("dir\\..\\a.txt", ".\\a.txt"));
    EXPECT_EQ(ExpandFileName("C:\\x\\.\\y\\..\\z"), "C:\\x\\z");
#else
    EXPECT_TRUE(SameFileName("dir/../a.txt", "./a.txt"));
    EXPECT_EQ(ExpandFileName("/x/./y/../z"), "/x/z");
    // Doubled separators collapse to one, while a trailing separator is kept.
    EXPECT_EQ(ExpandFileName("/x//y/"), "/x/y/");
    char cwd[4096];
    // getcwd returns null if the directory does not fit the buffer; the ASSERT then stops the test
    // before a wrong expectation is built.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative name is resolved against the working directory, so the expected path is built
    // from getcwd at run time.
    EXPECT_EQ(ExpandFileName("q"), std::string(cwd) + "/q");
#endif
    EXPECT_FALSE(SameFileName("a.txt", "b.txt"));
}

// SameFile asks the file system, not the text. Two files with equal contents are still different,
// and a missing file matches nothing.
TEST(FileNames, SameFileFindsOneFileUnderTwoNames) {
    test::TempFolder dir;
    test::WriteFileBytes(dir / "one", {1});
    test::WriteFileBytes(dir / "two", {1});
    EXPECT_TRUE(SameFile(dir / "one", dir / "one"));
    EXPECT_FALSE(SameFile(dir / "one", dir / "two"));
    EXPECT_FALSE(SameFile(dir / "one", dir / "missing"));
#ifndef _WIN32
    // A hard link is a second name for the same file, so SameFile must see through it.
    ASSERT_EQ(link((dir / "one").c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(SameFile(dir / "one", dir / "link"));
    // A symbolic link is followed to its target, so the link and "two" count as one file.
    ASSERT_EQ(symlink((dir / "two").c_str(), (dir / "sym").c_str()), 0);
    EXPECT_TRUE(SameFile(dir / "sym", dir / "two"));
    EXPECT_FALSE(SameFile(dir / "one", dir / "ONE"));  // Linux names keep their case
#else
    // The Windows file system folds case, so "ONE" names the same file as "one".
    EXPECT_TRUE(SameFile(dir / "one", dir / "ONE"));
#endif
    EXPECT_TRUE(FileExists(dir / "one"));
    // FileExists answers false for the folder itself, not only for missing paths.
    EXPECT_FALSE(FileExists(dir.Path()));
}

// One name and whether the checker under test should accept it.
struct StoredNameCase {
    const char* name;
    bool safe;
};

// The stored encoding is double-byte: a 0x5C byte is a separator only when no lead byte comes
// before it. Names of dots only, empty names, drive and UNC forms and control bytes are refused,
// while "..a" passes because it is not only dots.
TEST(FileNames, StoredNamesThatLeaveTheFolderAreUnsafe) {
    const StoredNameCase cases[] = {
        {"a.txt", true},
        {"\x95\x5C.txt", true},  // trail byte 0x5C inside 表
        {"\x83\x5C", true},      // ソ
        {"...", false},
        {"..a", true},
        {"", false},
        {".", false},
        {"..", false},
        {"..\\a.txt", false},
        {"dir/a.txt", false},
        {"C:a.txt", false},
        {"\\\\server\\share", false},
        {"a\tb", false},
        {"a\x7F", false},
        {"a\nb", false},
        {"\x5C"
         "a",
         false},  // a backslash not preceded by a lead byte
    };
    // test::Hex prints the failing name's bytes, since several names hold characters that do not
    // print.
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeStoredName(c.name), c.safe) << test::Hex(c.name);
    // The three-byte string keeps its inner zero byte, so the name must be refused rather than
    // read as "a".
    EXPECT_FALSE(IsSafeStoredName(std::string("a\0b", 3)));
}

// Names as the program holds them (UTF-8), before a file of that name is made.
TEST(FileNames, SystemNamesStayInTheFolder) {
    // IsSafeSystemName checks UTF-8 names before a file is made. Multi-byte characters pass, but
    // both separators, a drive colon, the empty and dot names and control bytes are refused on
    // every platform.
    const StoredNameCase cases[] = {
        {"café.txt", true}, {"\xF0\x9F\x94\x91.key", true},
        {"表.txt", true},   {"..a", true},
        {"", false},        {".", false},
        {"..", false},      {"a\\b", false},
        {"a/b", false},     {"C:a", false},
        {"a\tb", false},    {"a\x7F", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeSystemName(c.name), c.safe) << test::Hex(c.name);
#ifdef _WIN32
    // Windows alone also refuses device names, and names made only of dots and spaces.
    for (const char* name : {"CON", "nul.txt", "...", ". ."})
        EXPECT_FALSE(IsSafeSystemName(name)) << name;
#endif
}

// A stored name means the same file on every system: what Windows would
// turn into a device or another name is refused on Linux too.
TEST(FileNames, ReservedDeviceNamesAndTrailingDotsAreUnsafeEverywhere) {
    // Each entry must be refused: device names in any case, with or without extensions, with a
    // trailing space or dot, the console names ending in '$', and any name ending in a dot or
    // space.
    const char* devices[] = {"CON",  "con.txt", "Nul",     "aux.tar.gz", "COM1",  "lpt9.x",
                             "PRN ", "CONOUT$", "conin$.", "a.txt.",     "a.txt "};
    for (const char* d : devices)
        EXPECT_FALSE(IsSafeStoredName(d)) << d;
    // Near misses pass: COM0 and LPT10 fall outside the numbered devices, and "console" only
    // begins with CON.
    EXPECT_TRUE(IsSafeStoredName("COM0"));
    EXPECT_TRUE(IsSafeStoredName("console.txt"));
    EXPECT_TRUE(IsSafeStoredName("LPT10"));
}

// The stored-name rule on UTF-8 names (format 2), one case per class.
TEST(FileNames, TheStoredNameRuleTellsEachClass) {
    // Each UTF-8 name is paired with the status kr_stored_name_status must return. 255 'n's pass
    // while KR2_MAX_NAME + 1 is too long. "aux .txt" shows that a space before the extension still
    // leaves a device name.
    const struct {
        std::string name;
        int status;
    } cases[] = {
        {"café ☕.txt", KR_NAME_OK},
        {"..a", KR_NAME_OK},
        {"COM10", KR_NAME_OK},
        {"console.txt", KR_NAME_OK},
        {std::string(255, 'n'), KR_NAME_OK},
        {"", KR_NAME_EMPTY},
        {std::string(KR2_MAX_NAME + 1, 'n'), KR_NAME_TOO_LONG},
        {"a\xc0\xaf", KR_NAME_ENCODING},
        {"\xed\xa0\x80", KR_NAME_ENCODING},
        {"..", KR_NAME_DOTS},
        {"a/b", KR_NAME_SEPARATOR},
        {"a:b", KR_NAME_SEPARATOR},
        {"a\x1b[2J", KR_NAME_CONTROL},
        {"a\x7f", KR_NAME_CONTROL},
        {"a\xc2\x9b"
         "2J",
         KR_NAME_CONTROL},
        {"evil\xe2\x80\xaetxt.exe", KR_NAME_BIDI},
        {"a\xe2\x81\xa6.txt", KR_NAME_BIDI},
        {"\xef\xbb\xbf"
         "a.txt",
         KR_NAME_BOM},
        {"victim.txt.", KR_NAME_TRAILING},
        {"victim.txt ", KR_NAME_TRAILING},
        {"CON", KR_NAME_DEVICE},
        {"NUL.txt", KR_NAME_DEVICE},
        {"com1", KR_NAME_DEVICE},
        {"Lpt9.tar.gz", KR_NAME_DEVICE},
        {"CONIN$", KR_NAME_DEVICE},
        {"aux .txt", KR_NAME_DEVICE},
    };
    // The name goes in as unsigned bytes with an explicit length, so no terminator is needed and
    // inner bytes are taken as they are.
    for (const auto& c : cases) {
        EXPECT_EQ(
            kr_stored_name_status(reinterpret_cast<const unsigned char*>(c.name.data()), c.name.size(), KR2_MAX_NAME),
            c.status)
            << test::Hex(c.name);
    }
}

// Names written from now on are the same file on every system: the stored
// rule, plus what Windows refuses or takes for a device. Readers on Linux keep
// the stored rule, so containers written before stay readable there.
TEST(FileNames, ThePortableRuleRefusesWhatWindowsCannotHoldAsWritten) {
    // Each row gives a name's status under the stored rule and under the stricter portable rule.
    // Windows-reserved punctuation, device names with other digits or leading spaces, and 256
    // bytes pass the stored rule but not the portable one, which caps names at 255.
    const struct {
        std::string name;
        int stored, portable;
    } cases[] = {
        {"café ☕.txt", KR_NAME_OK, KR_NAME_OK},
        {"a<b>c", KR_NAME_OK, KR_NAME_RESERVED},
        {"a?*|\"", KR_NAME_OK, KR_NAME_RESERVED},
        {"COM\xc2\xb9", KR_NAME_OK, KR_NAME_DEVICE},
        {"lpt\xc2\xb3.txt", KR_NAME_OK, KR_NAME_DEVICE},
        {"COM\xc2\xb4", KR_NAME_OK, KR_NAME_OK},  // no superscript four in the device names
        {" CON", KR_NAME_OK, KR_NAME_DEVICE},
        {"  nul.txt", KR_NAME_OK, KR_NAME_DEVICE},
        {" console", KR_NAME_OK, KR_NAME_OK},
        {"CON", KR_NAME_DEVICE, KR_NAME_DEVICE},
        {"a\x01<", KR_NAME_CONTROL, KR_NAME_CONTROL},
        {std::string(255, 'n'), KR_NAME_OK, KR_NAME_OK},
        {std::string(256, 'n'), KR_NAME_OK, KR_NAME_TOO_LONG},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.name.data());
        EXPECT_EQ(kr_stored_name_status(bytes, c.name.size(), KR2_MAX_NAME), c.stored) << test::Hex(c.name);
        EXPECT_EQ(kr_portable_name_status(bytes, c.name.size(), KR2_MAX_NAME), c.portable) << test::Hex(c.name);
#ifdef _WIN32
        // On Windows a name is restored only if it passes the portable rule, so a name Windows
        // would change is refused there.
        EXPECT_EQ(kr_restorable_name_status(bytes, c.name.size(), KR2_MAX_NAME), c.portable) << test::Hex(c.name);
#else
        // Elsewhere restoring follows the stored rule, so names accepted before the portable rule
        // still restore.
        EXPECT_EQ(kr_restorable_name_status(bytes, c.name.size(), KR2_MAX_NAME), c.stored) << test::Hex(c.name);
#endif
    }
}

}  // namespace
}  // namespace kagiroku
