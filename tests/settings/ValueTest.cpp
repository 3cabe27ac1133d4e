// Single values and sections of the settings file, against the platform's profile layer.
#include <string>
#include <vector>

#include "tests/settings/SettingsTestFiles.h"

namespace kagiroku {
namespace {

using ValueTest = SettingsFileTest;
using Want = std::vector<std::string>;

// Every case overwrites the same key and reads it back with default 77; the "0x" form is hex with
// either letter case.
TEST_F(ValueTest, IntegersReadInDecimalAndHexForm) {
    struct Case {
        const char* stored;
        int32_t expected;
    };
    const Case cases[] = {
        {"100", 100}, {"-8", -8}, {"0x05", 5},      {"0x2F", 47},
        {"0x1f", 31}, {"0", 0},   {"70000", 70000}, {"", 77},  // an empty value counts as missing
    };
    for (const Case& c : cases) {
        WriteSettingText(ini_, "S", "k", c.stored);
        EXPECT_EQ(ReadSettingInt(ini_, "S", "k", 77), c.expected) << "stored " << c.stored;
    }
}

TEST_F(ValueTest, MissingFileSectionOrKeyGivesTheDefault) {
    // No file exists yet, so both reads fall back to their defaults.
    EXPECT_EQ(ReadSettingInt(ini_, "S", "k", -5), -5);
    EXPECT_EQ(ReadSettingText(ini_, "S", "k", "dflt"), "dflt");
    test::WriteFile(ini_, IniText({"[S]", "k=1"}));
    EXPECT_EQ(ReadSettingInt(ini_, "Other", "k", 9), 9);
    EXPECT_EQ(ReadSettingInt(ini_, "S", "other", 9), 9);
    EXPECT_EQ(ReadSettingText(ini_, "S", "other", ""), "");
}

// Lookups ignore case, and a write in other case replaces only the value, keeping the file's
// spelling of section and key.
TEST_F(ValueTest, NamesMatchWithoutRegardToCase) {
    test::WriteFile(ini_, IniText({"[KagiRoku]", "MkpwNum=12"}));
    EXPECT_EQ(ReadSettingInt(ini_, "KAGIROKU", "mkpwnum", 0), 12);
    WriteSettingText(ini_, "kagiroku", "MKPWNUM", "20");
    EXPECT_EQ(Lines(ini_), (Want{"[KagiRoku]", "MkpwNum=20"}));
}

TEST_F(ValueTest, ExistingKeyIsReplacedInPlace) {
    test::WriteFile(ini_, IniText({"[S]", "a=1", "b=2", "c=3", "[T]", "b=7"}));
    // Only b in [S] changes; the b in [T] shows that a key is matched within its own section.
    WriteSettingText(ini_, "S", "b", "20");
    EXPECT_EQ(Lines(ini_), (Want{"[S]", "a=1", "b=20", "c=3", "[T]", "b=7"}));
}

TEST_F(ValueTest, NewKeyJoinsItsSectionAndNewSectionGoesAtTheEnd) {
    test::WriteFile(ini_, IniText({"[A]", "x=1", "[B]", "y=2"}));
    // The new key goes after the last key of [A], ahead of the [B] header; a section not yet
    // present is appended at the end.
    WriteSettingText(ini_, "A", "w", "9");
    WriteSettingText(ini_, "C", "z", "3");
    EXPECT_EQ(Lines(ini_), (Want{"[A]", "x=1", "w=9", "[B]", "y=2", "[C]", "z=3"}));
}

TEST_F(ValueTest, FirstWriteCreatesTheFile) {
    WriteSettingText(ini_, "S", "k", "v");
    EXPECT_EQ(Lines(ini_), (Want{"[S]", "k=v"}));
    EXPECT_EQ(ReadSettingText(ini_, "S", "k", ""), "v");
}

TEST_F(ValueTest, EraseRemovesHeaderAndKeysOnly) {
    test::WriteFile(ini_, IniText({"[A]", "x=1", "[B]", "y=2", "z=3", "[C]", "z=4"}));
    // The section name matches without case, and the erase takes y and z of [B] but leaves z in
    // [C].
    EraseSettingsSection(ini_, "b");
    EXPECT_EQ(Lines(ini_), (Want{"[A]", "x=1", "[C]", "z=4"}));
    EXPECT_EQ(ReadSettingText(ini_, "B", "y", "gone"), "gone");
}

TEST_F(ValueTest, LongValuesComeBackCutTo254Bytes) {
    const std::string exact(254, 'e');
    const std::string longer = std::string(254, 'x') + "TAIL";
    WriteSettingText(ini_, "S", "exact", exact);
    WriteSettingText(ini_, "S", "long", longer);
    EXPECT_EQ(ReadSettingText(ini_, "S", "exact", ""), exact);
    // The value that fits comes back whole; the longer one comes back as its first SettingTextMax
    // bytes, so "TAIL" is lost.
    EXPECT_EQ(ReadSettingText(ini_, "S", "long", ""), longer.substr(0, SettingTextMax));
}

TEST_F(ValueTest, TextKeepsItsBytes) {
    // 表 and ソ end in 0x5C in Shift-JIS; neither may be taken for "\".
    const std::string name = "C:\\データ\\表示ソフト.txt";
    WriteSettingText(ini_, "S", "name", name);
    EXPECT_EQ(ReadSettingText(ini_, "S", "name", ""), name);
}

TEST_F(ValueTest, WriteThatCannotReachTheFileIsSilent) {
    // ini_ minus dir_ is the separator and "test.INI", so this names test.INI inside a
    // missing-folder that is never created.
    const std::string unreachable = Path("missing-folder") + ini_.substr(dir_.size());
    WriteSettingText(unreachable, "S", "k", "v");
    EraseSettingsSection(unreachable, "S");
    // Neither the write nor the erase creates the folder or the file, and the read still gives its
    // default.
    EXPECT_FALSE(test::PathExists(unreachable));
    EXPECT_EQ(ReadSettingText(unreachable, "S", "k", "none"), "none");
}

TEST_F(ValueTest, UnknownSectionsAndCommentsSurviveARewrite) {
    const Want original = {
        "; KagiRoku settings, edited by hand",
        "[KagiRoku]",
        "; window position",
        "XYWH=1,2,3,4",
        "Mystery=keep me",
        "[ComboBoxA]",
        "ComboBoxA1=old.txt",
        "[Other Program]",
        "; its own comment",
        "Option=42",
        "[ComboBoxB]",
        "ComboBoxB1=b.txt",
    };
    test::WriteFile(ini_, IniText(original));
    SaveBounds(ini_, "KagiRoku", "", BoundsRecord(5, 6, 7, 8));
    SaveList(ini_, "ComboBoxA", "ComboBoxA", StringVector({"new.txt"}));
    SaveList(ini_, "ComboBoxB", "ComboBoxB", StringVector({"b.txt"}));

    const Want lines = Lines(ini_);
    // The expected order puts [ComboBoxA] after [Other Program], so the saved lists are expected
    // to move to the end in save order, while [KagiRoku] keeps its place, its comment and the
    // unknown Mystery key.
    EXPECT_TRUE(
        KeepsInOrder(lines, {"; KagiRoku settings, edited by hand", "[KagiRoku]", "; window position", "XYWH=5,6,7,8",
                             "Mystery=keep me", "[Other Program]", "; its own comment", "Option=42", "[ComboBoxA]",
                             "ComboBoxA1=new.txt", "[ComboBoxB]", "ComboBoxB1=b.txt"}))
        << ReadBytes(ini_);
    // Twelve lines in, twelve out: replaced values add no lines, and no comment or foreign section
    // is lost.
    EXPECT_EQ(lines.size(), original.size());
    EXPECT_EQ(ReadSettingInt(ini_, "Other Program", "Option", 0), 42);
}

}  // namespace
}  // namespace kagiroku
