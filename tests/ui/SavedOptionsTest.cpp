// The option boxes and the option words: read at create (the new format on
// at a first start only), ticked at show, written back at close.
#include <cstdio>
#include <vector>

#include "WorkflowFixture.h"
#include "app/PasswordGenerator.h"
#include "settings/SettingsStore.h"
#include "ui/Language.h"
#include "settings/SettingsTesting.h"

namespace kagiroku::test {
namespace {

constexpr int AllBoxes[] = {CheckTag::MakeExecutable, CheckTag::CompressFirst, CheckTag::DeleteSource,
                            CheckTag::ExtractResult,  CheckTag::HideHints,     CheckTag::HidePassword,
                            CheckTag::NewFormat,      CheckTag::PwSymbols,     CheckTag::PwDigits,
                            CheckTag::PwUpper};

class SavedOptions : public WorkflowTest {
protected:
    SavedOptions() { OverrideProgramPath(dir / "KagiRoku.exe"); }
    ~SavedOptions() override { OverrideProgramPath(""); }

    // A settings file with these lines in the program's section, or none at all.
    void Store(const std::vector<std::string>& lines) {
        std::remove(Ini().c_str());
        if (lines.empty()) return;
        std::string text = "[KagiRoku]\n";
        for (const std::string& line : lines)
            text += line + "\n";
        WriteFile(Ini(), text);
    }
    std::string Ini() const { return dir / "KagiRoku.INI"; }
    std::string Saved(const char* key) const { return ReadSettingText(Ini(), "KagiRoku", key, ""); }
};

TEST_F(SavedOptions, NewFormatAndMaskedPasswordOnlyAtAFirstStart) {
    struct Case {
        std::vector<std::string> stored;  // none: no file at all
        uint8_t flags;
    };
    const Case cases[] = {
        {{}, 0x60},                // first start: new format, password masked
        {{"ChkBFlg=0x01"}, 0x01},  // written before the new format: stays format 1
        {{"ChkBFlg=0x45"}, 0x45},  // ticked
        {{"ChkBFlg=0xC0"}, 0xC0},  // bit 7 belongs to no box and stays
        {{"MkpwNum=12"}, 0x01},    // the table's default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.empty() ? "no file" : c.stored[0]);
        Store(c.stored);
        FakeWindow window;
        Workflow flow(window, boxes, dialog, progress, explorer);
        flow.LoadOptions();
        EXPECT_EQ(flow.Options().CheckBoxFlags, c.flags);
    }
}

// A first start's length gives at least 100 bits with the first character
// options, and no shorter one does; a saved length stays as it was.
TEST_F(SavedOptions, AFirstStartsLengthGivesAHundredBitsAndASavedOneStays) {
    Store({});
    {
        FakeWindow window;
        Workflow flow(window, boxes, dialog, progress, explorer);
        flow.LoadOptions();
        flow.ShowOptions();
        const uint8_t flags = flow.Options().PasswordFlags;
        EXPECT_GE(PasswordBits(static_cast<uint8_t>(window.spinValue), flags), 100.0);
        EXPECT_LT(PasswordBits(static_cast<uint8_t>(window.spinValue - 1), flags), 100.0);
        EXPECT_GE(window.strength, 100);
        flow.SaveOptions();
        EXPECT_EQ(Saved("MkpwNum"), std::to_string(window.spinValue));
    }
    for (const char* saved : {"MkpwNum=8", "MkpwNum=40"}) {
        SCOPED_TRACE(saved);
        Store({saved});
        FakeWindow window;
        Workflow flow(window, boxes, dialog, progress, explorer);
        flow.LoadOptions();
        flow.ShowOptions();
        EXPECT_EQ("MkpwNum=" + std::to_string(window.spinValue), saved);
    }
}

TEST_F(SavedOptions, ShowTicksEachBoxByItsBit) {
    struct Case {
        const char* checkBoxes;
        const char* passwords;
        std::vector<int> ticked;
    };
    const Case cases[] = {
        {"0x09", "0x00", {CheckTag::MakeExecutable, CheckTag::ExtractResult}},
        {"0x30", "0x00", {CheckTag::HideHints, CheckTag::HidePassword}},
        // Ticking CheckBoxPW1 reads all three boxes: the digits bit survives.
        {"0x40", "0x03", {CheckTag::NewFormat, CheckTag::PwSymbols, CheckTag::PwDigits}},
        {"0x80", "0x06", {CheckTag::PwDigits, CheckTag::PwUpper}},
        {"0xFF", "0xFD", {1, 2, 3, 4, 5, 6, 7, CheckTag::PwSymbols, CheckTag::PwUpper}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.checkBoxes) + " " + c.passwords);
        Store({std::string("ChkBFlg=") + c.checkBoxes, std::string("MkpwFlg=") + c.passwords, "MkpwNum=12"});
        FakeWindow window;
        Workflow flow(window, boxes, dialog, progress, explorer);
        flow.LoadOptions();
        const uint8_t passwords = flow.Options().PasswordFlags;
        flow.ShowOptions();
        std::vector<int> ticked;
        for (int tag : AllBoxes)
            if (window.Checked(tag)) ticked.push_back(tag);
        EXPECT_EQ(ticked, c.ticked);
        // The boxes' own handling ran as they were ticked.
        EXPECT_EQ(window.hintsShown, !window.Checked(CheckTag::HideHints));
        EXPECT_EQ(window.passwordMasked, window.Checked(CheckTag::HidePassword));
        EXPECT_EQ(flow.Options().PasswordFlags, passwords);
        EXPECT_EQ(window.spinValue, 12);
    }
}

TEST_F(SavedOptions, CloseWritesTheBoxesAndKeepsTheBitsOfNoBox) {
    struct Case {
        std::vector<std::string> stored;
        std::vector<int> clicked;  // after show, by the user
        const char* checkBoxes;
        const char* passwords;
    };
    const Case cases[] = {
        {{}, {}, "0x60", "0x00"},
        {{"ChkBFlg=0x09", "MkpwFlg=2"}, {}, "0x09", "0x02"},
        {{"MkpwFlg=0x07"}, {}, "0x01", "0x07"},
        {{"ChkBFlg=0xFF", "MkpwFlg=0xFD"}, {1, 2, 3, 4, 5, 6, 7}, "0x80", "0xFD"},
        {{"ChkBFlg=0xC0", "MkpwFlg=0x03"}, {CheckTag::DeleteSource, CheckTag::PwUpper}, "0xC4", "0x07"},
        {{"ChkBFlg=0x00", "MkpwFlg=0xF8"}, {CheckTag::PwSymbols}, "0x00", "0xF9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkBoxes);
        Store(c.stored);
        FakeWindow window;
        Workflow flow(window, boxes, dialog, progress, explorer);
        flow.LoadOptions();
        flow.ShowOptions();
        for (int tag : c.clicked) {
            window.Check(tag, !window.Checked(tag));
            flow.OptionBoxClicked(tag);
        }
        window.spinValue = 20;
        flow.SaveOptions();
        EXPECT_EQ(Saved("ChkBFlg"), c.checkBoxes);
        EXPECT_EQ(Saved("MkpwFlg"), c.passwords);
        EXPECT_EQ(Saved("MkpwNum"), "20");
    }
}

// The window's language: a first start follows the system, a stored choice
// wins, and a settings file of the Japanese-only versions stays Japanese.
TEST_F(SavedOptions, TheLanguageFollowsTheSettingsFileThenTheSystem) {
    struct Case {
        std::vector<std::string> stored;  // none: no file at all
        bool systemJapanese;
        Language expected;
    };
    const Case cases[] = {
        {{}, true, Language::Japanese},
        {{}, false, Language::English},
        {{"ChkBFlg=0x40"}, false, Language::Japanese},
        {{"ChkBFlg=0x40"}, true, Language::Japanese},
        {{"Language=en"}, true, Language::English},
        {{"Language=ja"}, false, Language::Japanese},
        {{"Language=xx"}, false, Language::Japanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.empty() ? "no file" : c.stored[0]);
        Store(c.stored);
        EXPECT_EQ(LoadLanguage(c.systemJapanese), c.expected) << c.systemJapanese;
    }
}

TEST_F(SavedOptions, TheLanguageIsWrittenUnderItsOwnKeyAlone) {
    const std::string before = "[KagiRoku]\nChkBFlg=0x44\nMkpwNum=12\nXYWH=1,2,3,4\n";
    WriteFile(Ini(), before);
    SaveLanguage(Language::English);
    EXPECT_EQ(Saved("Language"), "en");
    EXPECT_EQ(Saved("ChkBFlg"), "0x44");
    EXPECT_EQ(Saved("MkpwNum"), "12");
    EXPECT_EQ(Saved("XYWH"), "1,2,3,4");
    EXPECT_EQ(LoadLanguage(true), Language::English);
    SaveLanguage(Language::Japanese);
    EXPECT_EQ(LoadLanguage(false), Language::Japanese);
}

}  // namespace
}  // namespace kagiroku::test
