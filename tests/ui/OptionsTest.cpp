// Option check boxes by tag, and the password button.
#include "WorkflowFixture.h"

#include "app/PasswordGenerator.h"

namespace kagiroku::test {
namespace {

using Options = WorkflowTest;

// The output name is derived again from the source on each click, so only its extension changes,
// from .&xt to .exe and back, in the same folder.
TEST_F(Options, MakeExecutableSuggestsTheOutputNameAgain) {
    const std::string source = File("a.txt", "plain text file");
    Encrypt(source, dir / "a.&xt", "abcd");
    w.Check(CheckTag::MakeExecutable, true);
    wf.OptionBoxClicked(CheckTag::MakeExecutable);
    EXPECT_EQ(w.Text(Field::Output), dir / "a.exe");
    w.Check(CheckTag::MakeExecutable, false);
    wf.OptionBoxClicked(CheckTag::MakeExecutable);
    EXPECT_EQ(w.Text(Field::Output), dir / "a.&xt");
}

TEST_F(Options, MakeExecutableWithoutSourceDoesNothing) {
    w.Check(CheckTag::MakeExecutable);
    wf.OptionBoxClicked(CheckTag::MakeExecutable);
    // With no source there is nothing to derive a name from, so the output stays empty and no tab
    // update is recorded.
    EXPECT_EQ(w.Text(Field::Output), "");
    EXPECT_TRUE(w.updatedFor.empty());
}

TEST_F(Options, HideHintsAndHidePassword) {
    w.Check(CheckTag::HideHints);
    wf.OptionBoxClicked(CheckTag::HideHints);
    EXPECT_FALSE(w.hintsShown);
    w.Check(CheckTag::HideHints, false);
    wf.OptionBoxClicked(CheckTag::HideHints);
    EXPECT_TRUE(w.hintsShown);

    w.Check(CheckTag::HidePassword);
    wf.OptionBoxClicked(CheckTag::HidePassword);
    EXPECT_TRUE(w.passwordMasked);
    w.Check(CheckTag::HidePassword, false);
    wf.OptionBoxClicked(CheckTag::HidePassword);
    EXPECT_FALSE(w.passwordMasked);
}

TEST_F(Options, PasswordOptionBoxesSetTheirThreeBits) {
    // Bits that disagree with the boxes are corrected; bits 3..7 stay.
    wf.Options().PasswordFlags = 0xF8 | UpperCaseFlag;
    w.Check(CheckTag::PwSymbols);
    w.Check(CheckTag::PwDigits);
    // The handler reads all three password boxes on any of the three tags, so each click gives the
    // same value: upper case cleared because its box is unchecked, symbols and digits set.
    for (int tag : {30, 31, 32}) {
        wf.Options().PasswordFlags = 0xF8 | UpperCaseFlag;
        wf.OptionBoxClicked(tag);
        EXPECT_EQ(wf.Options().PasswordFlags, 0xF8 | SymbolsFlag | DigitsFlag) << tag;
    }
}

TEST_F(Options, OtherTagsDoNothing) {
    wf.Options().PasswordFlags = 0x05;
    // None of these tags is one the handler acts on: flags, hints, mask and message boxes all stay
    // as the fixture left them.
    for (int tag : {0, 2, 3, 4, 7, 29, 33}) {
        w.Check(tag);
        wf.OptionBoxClicked(tag);
    }
    EXPECT_EQ(wf.Options().PasswordFlags, 0x05);
    EXPECT_TRUE(w.hintsShown);
    EXPECT_FALSE(w.passwordMasked);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(Options, PasswordButtonUsesLengthAndFlags) {
    w.spinValue = 12;
    wf.Options().PasswordFlags = UpperCaseFlag | DigitsFlag;
    wf.GeneratePassword();
    const std::string pw = w.Text(Field::Password);
    ASSERT_EQ(pw.size(), 12u);
    // The confirmation gets the same, so that masking it later needs no retyping.
    EXPECT_EQ(w.Text(Field::Confirmation), pw);
    // Shown once with its strength in whole bits, rounded down.
    ASSERT_EQ(w.shownPasswords.size(), 1u);
    EXPECT_EQ(w.shownPasswords[0].first, pw);
    EXPECT_EQ(w.shownPasswords[0].second, static_cast<int>(PasswordBits(12, UpperCaseFlag | DigitsFlag)));
    // Only upper case letters and digits were chosen, so every character must fall in those two
    // ranges; index 2 is checked to hold a digit.
    EXPECT_TRUE(pw[2] >= '0' && pw[2] <= '9');
    for (char c : pw)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << pw;

    // With no flag set the generator still fills all 255 places.
    w.spinValue = 255;
    wf.Options().PasswordFlags = 0;
    wf.GeneratePassword();
    EXPECT_EQ(w.Text(Field::Password).size(), 255u);
}

// Hiding the password leaves the generator usable: a generated password fills
// both fields and is shown once, so a masked one can still be read.
TEST_F(Options, TheGeneratorWorksWhileThePasswordIsMasked) {
    w.Check(CheckTag::HidePassword);
    wf.OptionBoxClicked(CheckTag::HidePassword);
    ASSERT_TRUE(w.passwordMasked);
    w.spinValue = 20;
    wf.GeneratePassword();
    ASSERT_EQ(w.Text(Field::Password).size(), 20u);
    EXPECT_EQ(w.Text(Field::Confirmation), w.Text(Field::Password));
    ASSERT_EQ(w.shownPasswords.size(), 1u);
    EXPECT_EQ(w.shownPasswords[0].first, w.Text(Field::Password));
}

// The strength beside the setting follows the length and every password box.
TEST_F(Options, TheStrengthFollowsLengthAndCharacterOptions) {
    w.spinValue = 16;
    // Strength is recomputed both when the length changes and when a password box is clicked,
    // truncated to whole bits each time.
    wf.PasswordLengthChanged();
    EXPECT_EQ(w.strength, static_cast<int>(PasswordBits(16, 0)));
    w.Check(CheckTag::PwSymbols);
    wf.OptionBoxClicked(CheckTag::PwSymbols);
    EXPECT_EQ(w.strength, static_cast<int>(PasswordBits(16, SymbolsFlag)));
    w.Check(CheckTag::PwUpper);
    wf.OptionBoxClicked(CheckTag::PwUpper);
    EXPECT_EQ(w.strength, static_cast<int>(PasswordBits(16, SymbolsFlag | UpperCaseFlag)));
    // Checking upper case lowers the strength below symbols alone, so the bits do not simply grow
    // with each checked box.
    EXPECT_LT(w.strength, static_cast<int>(PasswordBits(16, SymbolsFlag)));
    w.spinValue = 4;
    wf.PasswordLengthChanged();
    // A shorter length is recomputed with the same flags, and none of these strength updates shows
    // a password.
    EXPECT_EQ(w.strength, static_cast<int>(PasswordBits(4, SymbolsFlag | UpperCaseFlag)));
    EXPECT_TRUE(w.shownPasswords.empty());
}

}  // namespace
}  // namespace kagiroku::test
