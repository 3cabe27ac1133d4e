// Where the settings live: the file beside the program, its section, and the order of a full save.
#include <string>
#include <vector>

#include "tests/settings/SettingsTestFiles.h"
#include "settings/SettingsTesting.h"

namespace kagiroku {
namespace {

using ResolveTest = SettingsFileTest;
using Want = std::vector<std::string>;
using Items = std::vector<std::string>;

// Each case sets a program path and expects the ".INI" file beside it, with the section being the
// file name without its extension; "/opt/v1.2/prog" gives "prog", so a dot in a folder name is
// never taken for the extension, and "x.y.exe" keeps "x.y".
TEST_F(ResolveTest, FileAndSectionFollowTheProgramPath) {
    struct Case {
        const char* program;
        const char* file;
        const char* section;
    };
#ifdef _WIN32
    const Case cases[] = {
        {"C:\\Tools\\KagiRoku.exe", "C:\\Tools\\KagiRoku.INI", "KagiRoku"},
        {"C:\\Tools\\KagiRoku", "C:\\Tools\\KagiRoku.INI", "KagiRoku"},
        {"C:\\v1.2\\Prog", "C:\\v1.2\\Prog.INI", "Prog"},
        {"C:\\a.b\\x.y.exe", "C:\\a.b\\x.y.INI", "x.y"},
        // ソ is 0x83 0x5C in Shift-JIS: its trail byte is no "\".
        {"C:\\表\\ソフト.exe", "C:\\表\\ソフト.INI", "ソフト"},
    };
#else
    const Case cases[] = {
        {"/opt/kagiroku/kagiroku", "/opt/kagiroku/kagiroku.INI", "kagiroku"},
        {"/opt/KagiRoku.exe", "/opt/KagiRoku.INI", "KagiRoku"},
        {"/opt/v1.2/prog", "/opt/v1.2/prog.INI", "prog"},
        {"/home/u/ソフト.bin", "/home/u/ソフト.INI", "ソフト"},
    };
#endif
    for (const Case& c : cases) {
        // The override is set anew for every case, and empty file and section strings ask for the
        // names derived from it.
        OverrideProgramPath(c.program);
        std::string file, section;
        // Nothing is written in these tests, so the derived .INI never exists and the result is
        // expected false.
        EXPECT_FALSE(ResolveSettingsFile(file));
        ResolveSettingsSection(section);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(section, c.section);
    }
}

TEST_F(ResolveTest, GivenNamesAreKeptAndTheResultTellsWhetherTheFileExists) {
    // ini_ names test.INI in the fixture's fresh folder, so it cannot exist before the write
    // below.
    std::string file = ini_, section = "Mine";
    EXPECT_FALSE(ResolveSettingsFile(file));
    test::WriteFile(ini_, IniText({"[Mine]"}));
    EXPECT_TRUE(ResolveSettingsFile(file));
    ResolveSettingsSection(section);
    EXPECT_EQ(file, ini_);
    EXPECT_EQ(section, "Mine");
}

TEST_F(ResolveTest, WithoutOverrideTheRunningProgramDecides) {
    std::string file, section;
    // SetUp set the override to an empty path, which the test expects to leave the choice to the
    // running test program, so the section is its own name.
    ResolveSettingsFile(file);
    ResolveSettingsSection(section);
    EXPECT_EQ(section, "kagiroku_settings_tests");
    const std::string tail = section + ".INI";
    // The file must be longer than the tail, since it also holds a folder; this also keeps the
    // substr below from underflowing.
    ASSERT_GT(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
}

// The window's close: bounds, option words, then the lists A, B and C.
void SaveAtClose(const std::vector<Items>& lists) {
    // The empty file and section arguments leave both to the program path, as the test below
    // expects [KagiRoku] in KagiRoku.INI.
    SaveBounds("", "", "", BoundsRecord(10, 20, 300, 200));
    SaveFlags(OptionWords{});
    const char* names[] = {"ComboBoxA", "ComboBoxB", "ComboBoxC"};
    // lists needs at least three entries, one per combo box.
    for (std::size_t i = 0; i < 3; ++i)
        SaveList("", names[i], names[i], StringVector(lists[i]));
}

TEST_F(ResolveTest, ProgramSectionStaysFirstAndListsFollowInOrder) {
    OverrideProgramPath(Path("KagiRoku.exe"));
    const std::string ini = Path("KagiRoku.INI");
    SaveAtClose({{"a.txt"}, {"b.txt"}, {"c.txt"}});
    EXPECT_EQ(Headers(ini), (Want{"[KagiRoku]", "[ComboBoxA]", "[ComboBoxB]", "[ComboBoxC]"}));
    // List B is now empty: the expected lines have no [ComboBoxB] at all, the default option words
    // give ChkBFlg=0x00, MkpwFlg=0x00 and MkpwNum=8, and C's two entries are numbered from 1 in
    // the given order.
    SaveAtClose({{"a.txt"}, {}, {"c2.txt", "c.txt"}});
    EXPECT_EQ(Lines(ini),
              (Want{"[KagiRoku]", "XYWH=10,20,300,200", "ChkBFlg=0x00", "MkpwFlg=0x00", "MkpwNum=8", "[ComboBoxA]",
                    "ComboBoxA1=a.txt", "[ComboBoxC]", "ComboBoxC1=c2.txt", "ComboBoxC2=c.txt"}));
}

}  // namespace
}  // namespace kagiroku
