// The window's option flags at start: the new format is on for a first start
// only; a settings file keeps what it says, bit 6 included.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/TestSupport.h"
#include "settings/OptionWords.h"
#include "settings/SettingsStore.h"
#include "ui/WindowFlags.h"

namespace kagiroku::test {
namespace {

class WindowFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        OverrideProgramPath(dir / "KagiRoku.exe");
        ResetOptionWords();
    }
    void TearDown() override
    {
        OverrideProgramPath("");
        ResetOptionWords();
    }
    TempFolder dir;
};

TEST_F(WindowFlags, NewFormatOnlyAtAFirstStart)
{
    struct Case {
        const char* stored;  // ChkBFlg in the file; "" for no file at all, "-" for a file without it
        uint8_t flags;
    };
    const Case cases[] = {
        {"", NewFormatFlag},  // first start
        {"0x01", 0x01},       // written before the new format: stays format 1
        {"0x45", 0x45},       // ticked
        {"0xC0", 0xC0},       // bit 7 belongs to no box and stays
        {"-", 0x01},          // the table's default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string ini = dir / "KagiRoku.INI";
        std::remove(ini.c_str());
        if (std::string(c.stored) == "-") WriteFile(ini, "[KagiRoku]\nMkpwNum=12\n");
        else if (*c.stored) WriteFile(ini, std::string("[KagiRoku]\nChkBFlg=") + c.stored + "\n");
        ResetOptionWords();
        LoadWindowFlags();
        EXPECT_EQ(CheckBoxFlags, c.flags);
    }
}

}  // namespace
}  // namespace kagiroku::test
