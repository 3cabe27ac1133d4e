// The option words: LoadFlags, SaveFlags and the two 8-bit working copies.
#include <string>
#include <vector>

#include "tests/settings/SettingsTestFiles.h"
#include "settings/SettingsTesting.h"

namespace kagiroku {
namespace {

using Want = std::vector<std::string>;

// LoadFlags and SaveFlags take no file name; they use the program's INI and a section named after
// the program. `ini_` is pointed at that same file so Store and Lines see what they see.
class OptionWordsTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        OverrideProgramPath(Path("KagiRoku.exe"));
        ini_ = Path("KagiRoku.INI");
    }
    // Replaces the whole file with the program's section and the given lines.
    void Store(const Want& keys) {
        Want lines = {"[KagiRoku]"};
        lines.insert(lines.end(), keys.begin(), keys.end());
        test::WriteFile(ini_, IniText(lines));
    }
    uint16_t Word(OptionWordIndex index) const { return words_.Value(index); }

    // Starts at the table defaults, with both 8-bit copies at zero.
    OptionWords words_;
};

// The table has six words in a fixed order. Indexing by position here must agree with the
// OptionWordIndex names used in the later tests.
TEST_F(OptionWordsTest, StartsWithTheDefaultsAndBothCopiesZero) {
    const char* keys[] = {"ChkBFlg", "MkpwFlg", "MkpwNum", "HntPaus", "HHdPaus", "HStPaus"};
    const uint16_t defaults[] = {1, 2, 8, 500, 5000, 500};
    for (std::size_t i = 0; i < OptionWordCount; ++i) {
        EXPECT_STREQ(words_.Table[i].Key, keys[i]);
        EXPECT_EQ(words_.Table[i].Value, defaults[i]);
    }
    EXPECT_EQ(words_.CheckBoxFlags, 0);
    EXPECT_EQ(words_.PasswordFlags, 0);
}

// With no settings file, LoadFlags keeps hand-set words and copies as they are, and does not
// create the file.
TEST_F(OptionWordsTest, WithoutSettingsFileNothingChanges) {
    words_.Table[MkpwNum].Value = 12;
    words_.CheckBoxFlags = 0x05;
    LoadFlags(words_);
    EXPECT_EQ(Word(MkpwNum), 12);
    EXPECT_EQ(Word(ChkBFlg), 1);
    EXPECT_EQ(words_.CheckBoxFlags, 0x05);
    EXPECT_EQ(words_.PasswordFlags, 0);
    EXPECT_FALSE(test::PathExists(ini_));
}

// An existing file without the keys still sets the copies, from the default words' low bytes:
// ChkBFlg 1 gives MakeExecutableFlag and MkpwFlg 2 gives DigitsFlag.
TEST_F(OptionWordsTest, FileWithoutTheKeysGivesTheDefaultFlags) {
    Store({"XYWH=1,2,3,4"});
    LoadFlags(words_);
    EXPECT_EQ(words_.CheckBoxFlags, MakeExecutableFlag);
    EXPECT_EQ(words_.PasswordFlags, DigitsFlag);
    EXPECT_EQ(Word(MkpwNum), 8);
}

// Key names match case-insensitively. Words are 16 bits, so 70000 is stored as 4464. Each copy is
// the low byte of its word: 0x1FF gives 0xFF and 0x3F8 gives 0xF8, while the words keep all their
// bits.
TEST_F(OptionWordsTest, LoadTakesEachWordAndTheLowBytesOfTheFlags) {
    struct Case {
        Want stored;
        uint16_t chkb, mkpw, num;
        uint8_t checkBoxes, passwords;
    };
    const Case cases[] = {
        {{"ChkBFlg=0x09"}, 0x09, 2, 8, MakeExecutableFlag | ExtractArchiveFlag, DigitsFlag},
        {{"MkpwFlg=2"}, 1, 2, 8, MakeExecutableFlag, DigitsFlag},
        {{"MkpwFlg=0x07", "MkpwNum=20"}, 1, 7, 20, 0x01, SymbolsFlag | DigitsFlag | UpperCaseFlag},
        {{"chkbflg=0x1FF", "MKPWFLG=0x3F8"}, 0x1FF, 0x3F8, 8, 0xFF, 0xF8},
        {{"MkpwNum=300"}, 1, 2, 300, 0x01, 0x02},
        {{"MkpwNum=70000"}, 1, 2, 70000 - 65536, 0x01, 0x02},
    };
    // A new program name per case makes the file CaseN.INI and the section [CaseN], which also
    // checks that the section follows the program name.
    int n = 0;
    for (const Case& c : cases) {
        words_ = OptionWords{};
        OverrideProgramPath(Path("Case" + std::to_string(++n) + ".exe"));
        ini_ = Path("Case" + std::to_string(n) + ".INI");
        Want lines = {"[Case" + std::to_string(n) + "]"};
        lines.insert(lines.end(), c.stored.begin(), c.stored.end());
        test::WriteFile(ini_, IniText(lines));
        LoadFlags(words_);
        EXPECT_EQ(Word(ChkBFlg), c.chkb) << n;
        EXPECT_EQ(Word(MkpwFlg), c.mkpw) << n;
        EXPECT_EQ(Word(MkpwNum), c.num) << n;
        EXPECT_EQ(words_.CheckBoxFlags, c.checkBoxes) << n;
        EXPECT_EQ(words_.PasswordFlags, c.passwords) << n;
    }
}

// SaveFlags writes the 8-bit copies, not the loaded words. It writes them as "0x" plus two
// uppercase hex digits, and writes MkpwNum in decimal.
TEST_F(OptionWordsTest, SaveWritesTheCopiesInHexAndTheLengthInDecimal) {
    Store({"ChkBFlg=0xFF", "MkpwFlg=2", "MkpwNum=12"});
    LoadFlags(words_);
    // 0xFF with the low six bits cleared is 0xC0, the ChkBFlg expected below.
    words_.CheckBoxFlags &= static_cast<uint8_t>(~0x3F);  // all six boxes unchecked at close
    SaveFlags(words_);
    EXPECT_EQ(Lines(ini_), (Want{"[KagiRoku]", "ChkBFlg=0xC0", "MkpwFlg=0x02", "MkpwNum=12"}));

    Store({"MkpwFlg=0x07"});
    words_ = OptionWords{};
    LoadFlags(words_);
    words_.CheckBoxFlags = 0x2F;
    SaveFlags(words_);
    EXPECT_EQ(ReadSettingText(ini_, "KagiRoku", "ChkBFlg", ""), "0x2F");
    EXPECT_EQ(ReadSettingText(ini_, "KagiRoku", "MkpwFlg", ""), "0x07");
    EXPECT_EQ(ReadSettingText(ini_, "KagiRoku", "MkpwNum", ""), "8");
}

// Saving before any load writes the zero copies. A file made this way later loads as zero flags,
// not the defaults, and no hint timing keys are added.
TEST_F(OptionWordsTest, FirstSaveWritesOnlyTheThreeWords) {
    SaveFlags(words_);
    EXPECT_EQ(Lines(ini_), (Want{"[KagiRoku]", "ChkBFlg=0x00", "MkpwFlg=0x00", "MkpwNum=8"}));
    LoadFlags(words_);
    EXPECT_EQ(words_.CheckBoxFlags, 0);
    EXPECT_EQ(words_.PasswordFlags, 0);
}

// The hint words are read, hex included, but their lines keep their text and place ahead of the
// three saved words. "0x100" is still three digits, not a two-digit copy.
TEST_F(OptionWordsTest, HintTimingsAddedByHandAreReadAndSurviveASave) {
    Store({"HntPaus=1000", "HHdPaus=0x100", "HStPaus=50"});
    LoadFlags(words_);
    EXPECT_EQ(Word(HntPaus), 1000);
    EXPECT_EQ(Word(HHdPaus), 0x100);
    EXPECT_EQ(Word(HStPaus), 50);
    SaveFlags(words_);
    EXPECT_TRUE(KeepsInOrder(Lines(ini_), {"[KagiRoku]", "HntPaus=1000", "HHdPaus=0x100", "HStPaus=50", "ChkBFlg=0x01",
                                           "MkpwFlg=0x02", "MkpwNum=8"}))
        << ReadBytes(ini_);
}

}  // namespace
}  // namespace kagiroku
