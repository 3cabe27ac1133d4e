// History lists in the settings file: LoadList and SaveList.
#include <string>
#include <vector>

#include "tests/settings/SettingsTestFiles.h"
#include "settings/SettingsTesting.h"

namespace kagiroku {
namespace {

using ListTest = SettingsFileTest;
using Items = std::vector<std::string>;

// The keys are the key prefix followed by an index that starts at 1.
const Items FiveEntries = {"ComboBoxA1=a", "ComboBoxA2=b", "ComboBoxA3=c", "ComboBoxA4=d", "ComboBoxA5=e"};

// The added count must equal the final size, which shows a load replaces the list's items rather
// than appending to them. The "old item" passed in must disappear whenever a file exists.
Items Load(const std::string& ini, StringVector list = StringVector()) {
    int32_t added = LoadList(ini, "ComboBoxA", "ComboBoxA", list);
    EXPECT_EQ(added, static_cast<int32_t>(list.items.size()));
    return list.items;
}

// Turns bare entry lines into the [ComboBoxA] section, header first.
Items Section(std::vector<std::string> lines) {
    lines.insert(lines.begin(), "[ComboBoxA]");
    return lines;
}

// Only a missing file leaves the list alone. A file with no matching section still clears the list
// (see "no section" below).
TEST_F(ListTest, WithoutSettingsFileTheListKeepsItsItems) {
    StringVector list({"design-time item"});
    EXPECT_EQ(LoadList(ini_, "ComboBoxA", "ComboBoxA", list), 0);
    EXPECT_EQ(list.items, Items{"design-time item"});
}

// Reading goes 1, 2, 3, ... and stops at the first key that is absent or empty, so "a gap" stops
// before ComboBoxA3. A Count key caps the result wherever it sits in the section: Count=2 yields
// a,b, and Count=0 yields nothing even though five entries follow.
TEST_F(ListTest, LoadReadsUpToTheFirstMissingOrEmptyEntryAndTheCount) {
    struct Case {
        const char* what;
        Items stored;
        Items expected;
    };
    Items counted2 = FiveEntries, counted0 = FiveEntries;
    counted2.push_back("ComboBoxA.Count=2");
    counted0.insert(counted0.begin(), "ComboBoxA.Count=0");
    const Case cases[] = {
        {"no section", {}, {}},
        {"five entries", FiveEntries, {"a", "b", "c", "d", "e"}},
        {"a gap", {"ComboBoxA1=a", "ComboBoxA3=c"}, {"a"}},
        {"an empty entry", {"ComboBoxA1=a", "ComboBoxA2=", "ComboBoxA3=c"}, {"a"}},
        {"count 2", counted2, {"a", "b"}},
        {"count 0", counted0, {}},
    };
    // The "no section" case still writes a file, holding another section, so it tests an existing
    // file without the list rather than a missing file.
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"[KagiRoku]", "XYWH=1,2,3,4"};
        if (!c.stored.empty()) lines = Section(c.stored);
        // Each case gets its own file, named after its description, so no case reads another's
        // leftovers.
        std::string ini = Path(std::string(c.what) + ".INI");
        test::WriteFile(ini, IniText(lines));
        EXPECT_EQ(Load(ini, StringVector({"old item"})), c.expected) << c.what;
    }
}

// Six items with four empty ones give two keys, numbered 1 and 2. No Count key is written, and the
// return value counts only the entries saved.
TEST_F(ListTest, SaveSkipsEmptyEntriesAndNumbersWithoutGaps) {
    StringVector list({"", "first", "", "", "second", ""});
    EXPECT_EQ(SaveList(ini_, "ComboBoxA", "ComboBoxA", list), 2);
    EXPECT_EQ(Lines(ini_), Section({"ComboBoxA1=first", "ComboBoxA2=second"}));
    EXPECT_EQ(Load(ini_), (Items{"first", "second"}));
}

// If old keys 3 to 5 survived, the reload would read x,y,c,d,e; only x,y shows that the whole old
// run is removed.
TEST_F(ListTest, SaveReplacesEveryOldEntry) {
    test::WriteFile(ini_, IniText(Section(FiveEntries)));
    EXPECT_EQ(SaveList(ini_, "ComboBoxA", "ComboBoxA", StringVector({"x", "y"})), 2);
    EXPECT_EQ(Load(ini_), (Items{"x", "y"}));
}

// An empty list removes the [ComboBoxA] header as well as its keys. The sections before and after
// it keep their order and content.
TEST_F(ListTest, EmptyListLeavesNoSection) {
    test::WriteFile(ini_,
                    IniText({"[KagiRoku]", "MkpwNum=8", "[ComboBoxA]", "ComboBoxA1=a", "[ComboBoxB]", "ComboBoxB1=b"}));
    EXPECT_EQ(SaveList(ini_, "ComboBoxA", "ComboBoxA", StringVector()), 0);
    EXPECT_EQ(Lines(ini_), (Items{"[KagiRoku]", "MkpwNum=8", "[ComboBoxB]", "ComboBoxB1=b"}));
}

// Entries with a CR or LF are dropped and the rest are renumbered without a gap, so "b" becomes
// ComboBoxA2.
TEST_F(ListTest, EntriesWithLineBreaksAreNotSaved) {
    // A name holding a line break would add keys of its own to the file.
    StringVector list({"a", "evil\r\n[KagiRoku]\r\nChkBFlg=0xFF", "b", "c\nd"});
    EXPECT_EQ(SaveList(ini_, "ComboBoxA", "ComboBoxA", list), 2);
    EXPECT_EQ(Lines(ini_), Section({"ComboBoxA1=a", "ComboBoxA2=b"}));
}

// The names include spaces, '=', ';', a 254-byte name and several non-ASCII byte sequences. All
// six come back unchanged and in order.
TEST_F(ListTest, NamesRoundTripByteForByte) {
    const Items names = {"C:\\データ\\表示ソフト.txt", "D:\\a b\\c=d;e.lzh", std::string(254, 'n'),
                         "C:\\café\\naïve résumé.pdf", "D:\\这个.txt",       "\xF0\x9F\x94\x91.key"};
    EXPECT_EQ(SaveList(ini_, "ComboBoxC", "ComboBoxC", StringVector(names)), 6);
    StringVector list;
    EXPECT_EQ(LoadList(ini_, "ComboBoxC", "ComboBoxC", list), 6);
    EXPECT_EQ(list.items, names);
}

#ifdef _WIN32
// A file an earlier version wrote (Shift-JIS, no byte-order mark) loads as it
// was, and from then on is kept in UTF-16, so that names outside Shift-JIS
// survive the next save.
TEST_F(ListTest, AnOldShiftJisFileLoadsAndIsKeptInUnicode) {
    // "C:\データ\表.txt" and a second entry, in Shift-JIS.
    test::WriteFile(ini_,
                    "[KagiRoku]\r\nMkpwNum=12\r\n[ComboBoxA]\r\n"
                    "ComboBoxA1=C:\\\x83\x66\x81\x5B\x83\x5E\\\x95\x5C.txt\r\nComboBoxA2=b.txt\r\n");
    // The Shift-JIS entry loads as the UTF-8 text that the test's own comment gives, and MkpwNum
    // in the other section is still readable.
    StringVector list;
    EXPECT_EQ(LoadList(ini_, "ComboBoxA", "ComboBoxA", list), 2);
    EXPECT_EQ(list.items, (Items{"C:\\データ\\表.txt", "b.txt"}));
    EXPECT_EQ(ReadSettingInt(ini_, "KagiRoku", "MkpwNum", 0), 12);
    // By this point the file starts with the UTF-16 little-endian byte-order mark, so it was
    // converted before any save.
    EXPECT_EQ(test::ReadFile(ini_).compare(0, 2, "\xFF\xFE"), 0);

    // This entry cannot be written in Shift-JIS; it survives the save and reload only because the
    // file is now UTF-16.
    list.items.push_back("C:\\café\\\xF0\x9F\x98\x80.txt");
    EXPECT_EQ(SaveList(ini_, "ComboBoxA", "ComboBoxA", list), 3);
    StringVector again;
    EXPECT_EQ(LoadList(ini_, "ComboBoxA", "ComboBoxA", again), 3);
    EXPECT_EQ(again.items, list.items);
    // Rewriting the list section leaves the key in [KagiRoku] intact.
    EXPECT_EQ(ReadSettingInt(ini_, "KagiRoku", "MkpwNum", 0), 12);
}
#endif

// With file and section both empty, the save goes to the program's INI under its own section name.
// The key prefix alone numbers the entries from 1.
TEST_F(ListTest, DefaultSectionIsTheProgramsOwn) {
    OverrideProgramPath(Path("KagiRoku.exe"));
    EXPECT_EQ(SaveList("", "", "Recent", StringVector({"r1"})), 1);
    EXPECT_EQ(Lines(Path("KagiRoku.INI")), (Items{"[KagiRoku]", "Recent1=r1"}));
    StringVector list;
    EXPECT_EQ(LoadList("", "", "Recent", list), 1);
    EXPECT_EQ(list.items, Items{"r1"});
}

}  // namespace
}  // namespace kagiroku
