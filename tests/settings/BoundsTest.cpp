// Window bounds in the settings file: LoadBounds and SaveBounds.
#include <string>

#include "tests/settings/SettingsTestFiles.h"
#include "settings/SettingsTesting.h"

namespace kagiroku {
namespace {

using BoundsTest = SettingsFileTest;

// Each field gets its own check labelled with `what`, so a failure inside a loop names the stored
// text that caused it.
void ExpectBounds(const BoundsRecord& b, int32_t left, int32_t top, int32_t width, int32_t height,
                  const std::string& what) {
    EXPECT_EQ(b.left, left) << what;
    EXPECT_EQ(b.top, top) << what;
    EXPECT_EQ(b.width, width) << what;
    EXPECT_EQ(b.height, height) << what;
}

// Fields are filled left to right and stop where the text ends. "100," leaves top at 20, but an
// empty field between commas parses to 0, so "100,,300" gives top 0. A field with hex letters but
// no prefix, like "12AB", also gives 0, while "$10" gives 16 and "0x20" gives 32. A fourth number
// is never applied to the height.
TEST_F(BoundsTest, LoadAppliesLeftTopAndWidthAsFarAsTheTextGoes) {
    struct Case {
        std::string stored;
        int32_t left, top, width;
    };
    // The window starts at 10,20 with 30x40; the height never changes.
    const Case cases[] = {
        {"100", 100, 20, 30},
        {"100,", 100, 20, 30},
        {"100,,300", 100, 0, 300},
        {"100,200,300,999", 100, 200, 300},
        {"-4,-4,640,480", -4, -4, 640},
        {"x,5,0x20", 0, 5, 32},
        {"$10,12AB,7", 16, 0, 7},
        // Only 80 characters after a "," are looked at, so the width is out of reach.
        {"1," + std::string(80, '0') + ",3", 1, 0, 30},
    };
    // An empty stored value counts as no value: all four fields keep their starting numbers.
    WriteSettingText(ini_, "S", "XYWH", "");
    BoundsRecord untouched(10, 20, 30, 40);
    LoadBounds(ini_, "S", "XYWH", untouched);
    ExpectBounds(untouched, 10, 20, 30, 40, "empty value");
    // A fresh 10,20,30,40 window for each case makes any field the text does not reach show up as
    // its starting value.
    for (const Case& c : cases) {
        WriteSettingText(ini_, "S", "XYWH", c.stored);
        BoundsRecord window(10, 20, 30, 40);
        LoadBounds(ini_, "S", "XYWH", window);
        ExpectBounds(window, c.left, c.top, c.width, 40, c.stored);
    }
}

// Nothing has written `ini_` yet, so the first load reads a file that is not there. The empty key
// falls back to XYWH, so the second load finds only an unrelated key.
TEST_F(BoundsTest, NothingChangesWithoutFileOrKey) {
    BoundsRecord window(10, 20, 30, 40);
    LoadBounds(ini_, "S", "", window);
    ExpectBounds(window, 10, 20, 30, 40, "no file");
    WriteSettingText(ini_, "S", "Other", "1,2,3,4");
    LoadBounds(ini_, "S", "", window);
    ExpectBounds(window, 10, 20, 30, 40, "no key");
}

// SaveBounds writes all four numbers in decimal, height included, even though LoadBounds never
// reads the height back.
TEST_F(BoundsTest, SavedBoundsComeBackExceptTheHeight) {
    SaveBounds(ini_, "S", "", BoundsRecord(-4, -4, 640, 480));
    EXPECT_EQ(ReadSettingText(ini_, "S", "XYWH", ""), "-4,-4,640,480");
    BoundsRecord window(0, 0, 0, 123);
    LoadBounds(ini_, "S", "", window);
    ExpectBounds(window, -4, -4, 640, 123, "round trip");
}

// With every name empty, the file is the program path with an .INI extension, and the section is
// the program's base name. A default-constructed record's height of 0 is untouched.
TEST_F(BoundsTest, DefaultsAreTheProgramsFileSectionAndXYWH) {
    OverrideProgramPath(Path("KagiRoku.exe"));
    SaveBounds("", "", "", BoundsRecord(1, 2, 3, 4));
    EXPECT_EQ(Lines(Path("KagiRoku.INI")), (std::vector<std::string>{"[KagiRoku]", "XYWH=1,2,3,4"}));
    BoundsRecord window;
    LoadBounds("", "", "", window);
    ExpectBounds(window, 1, 2, 3, 0, "defaults");
}

}  // namespace
}  // namespace kagiroku
