// The archive operations against our real LHA library, found beside the program as the product finds it.
#include "archiver/Archiver.h"
#include "tests/archiver/LhaCommand.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kagiroku {
namespace {

// Names are UTF-8, as the program's are; the binding hands them to the
// library's ANSI line on Windows (Shift-JIS under the tests' code page).
const std::string kJapanese = "日本 語";

// Text that compresses, with a little noise so that the coder has work to do.
std::string SampleText() {
    std::string text;
    for (unsigned i = 0; text.size() < 200000; ++i) {
        text += "line " + std::to_string(i * 2654435761u % 1000) + " of the sample text\n";
    }
    return text;
}

class UnlhaIntegration : public testing::Test {
protected:
    void SetUp() override {
        folder_ = base_.Path() + kJapanese;
        ASSERT_TRUE(test::MakeFolder(folder_));
    }

    std::string In(const std::string& name) const { return folder_ + test::Sep + name; }

    test::TempFolder base_{"archiver"};
    std::string folder_;
};

TEST_F(UnlhaIntegration, TheLibraryBesideTheProgramIsAvailable) {
    EXPECT_TRUE(LhaAvailable());
    const std::string version = LhaVersionText();
    EXPECT_NE(version, "");
    EXPECT_NE(version.substr(0, 5), "0.00.");
}

TEST_F(UnlhaIntegration, CompressesAndExtractsThroughCommandLines) {
    const std::string source = In("a b " + kJapanese + ".txt");
    const std::string archive = In("a b.lzh");
    const std::string text = SampleText();
    test::WriteFile(source, text);

    ASSERT_TRUE(LhaCommand(nullptr, "u", archive, source));
    const std::string packed = test::ReadFile(archive);
    EXPECT_LT(packed.size(), text.size() / 2);

    const std::string out = In("out " + kJapanese);
    ASSERT_TRUE(test::MakeFolder(out));
    ASSERT_TRUE(LhaCommand(nullptr, "e", archive, out + test::Sep));
    const std::string extracted = out + test::Sep + "a b " + kJapanese + ".txt";
    EXPECT_TRUE(test::ReadFile(extracted) == text);

    // Without a window an existing file is kept, and the command reports it.
    test::WriteFile(extracted, "changed");
    EXPECT_FALSE(LhaCommand(nullptr, "e", archive, out + test::Sep));
    EXPECT_EQ(test::ReadFile(extracted), "changed");
    EXPECT_TRUE(LhaCommand(nullptr, "e -o", archive, out + test::Sep));
    EXPECT_TRUE(test::ReadFile(extracted) == text);
}

// What the real library reports, as the run steps pass it on to the window and the command line.
TEST_F(UnlhaIntegration, OutcomesOfTheRealLibrary) {
    const std::string source = In("a.txt");
    const std::string archive = In("a.lzh");
    test::WriteFile(source, "text");
    ASSERT_EQ(LhaRunCommand(nullptr, "u", archive, source).outcome, LhaOutcome::Succeeded);
    // Extracted beside itself, the archive's member a.txt meets the source.
    EXPECT_EQ(LhaRunCommand(nullptr, "e", archive, folder_ + test::Sep).outcome, LhaOutcome::KeptExisting);

    // An archive whose only member is named like the archive itself.
    const std::string self = In("self.lzh");
    const std::string member = In("x") + test::Sep;
    ASSERT_TRUE(test::MakeFolder(In("x")));
    test::WriteFile(member + "self.lzh", "member");
    ASSERT_EQ(LhaRunCommand(nullptr, "u", self, member + "self.lzh").outcome, LhaOutcome::Succeeded);
    const LhaCommandResult same = LhaRunCommand(nullptr, "e -o", self, folder_ + test::Sep);
    EXPECT_EQ(same.outcome, LhaOutcome::SkippedUnsafe);
    EXPECT_EQ(same.code, 0x8041);
    EXPECT_NE(test::ReadFile(self), "member");

    test::WriteFile(In("plain.lzh"), "this is no archive");
    EXPECT_EQ(LhaRunCommand(nullptr, "e", In("plain.lzh"), folder_ + test::Sep).outcome, LhaOutcome::Damaged);
    EXPECT_EQ(LhaRunCommand(nullptr, "u", In("b.lzh"), In("missing.txt")).outcome, LhaOutcome::Failed);
    EXPECT_EQ(LhaRunCommand(nullptr, "u", In("no folder") + test::Sep + "b.lzh", source).outcome,
              LhaOutcome::CannotWrite);
}

// Through UnlhaEx (a command with progress) the result names each member left
// out, with the library's code for it, in the program's UTF-8.
TEST_F(UnlhaIntegration, TheMembersLeftOutAreNamed) {
    const std::string kept = In(kJapanese + ".txt");
    const std::string archive = In("a.lzh");
    test::WriteFile(kept, "text");
    ASSERT_EQ(LhaRunCommand(nullptr, "u", archive, kept).outcome, LhaOutcome::Succeeded);
    const LhaProgress quiet = [](std::int64_t, std::int64_t) {};
    const LhaCommandResult result = LhaRunCommand(nullptr, "e", archive, folder_ + test::Sep, quiet);
    EXPECT_EQ(result.outcome, LhaOutcome::KeptExisting);
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_EQ(result.notes[0].code, 0x800E);
    EXPECT_EQ(result.notes[0].name, kJapanese + ".txt");
    EXPECT_TRUE(LhaRunCommand(nullptr, "e -o", archive, folder_ + test::Sep, quiet).notes.empty());
}

TEST_F(UnlhaIntegration, ProgressIsHeardAndAnExceptionFromItStopsTheCommand) {
    const std::string source = In("long.txt");
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += SampleText();
    test::WriteFile(source, text);
    const std::string archive = In("long.lzh");

    std::int64_t last = -1, total = -1;
    ASSERT_EQ(LhaRunCommand(nullptr, "u", archive, source,
                            [&](std::int64_t done, std::int64_t all) {
                                EXPECT_GE(done, last);
                                last = done;
                                total = all;
                            })
                  .outcome,
              LhaOutcome::Succeeded);
    EXPECT_EQ(total, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(last, total);

    struct Stop {};
    const std::string other = In("other.lzh");
    int reports = 0;
    EXPECT_THROW(LhaRunCommand(nullptr, "u", other, source,
                               [&](std::int64_t done, std::int64_t) {
                                   ++reports;
                                   if (done > 0) throw Stop();
                               }),
                 Stop);
    EXPECT_GE(reports, 2);
    EXPECT_FALSE(test::PathExists(other));
    // Nothing of it is left in the folder, and the library was freed: the next command runs.
    EXPECT_EQ(test::ListFolder(folder_), (std::vector<std::string>{"long.lzh", "long.txt"}));
    EXPECT_TRUE(LhaCommand(nullptr, "e -o", archive, In("")));
}

TEST_F(UnlhaIntegration, AFailingCommandGivesFalse) {
    const std::string notArchive = In("plain.lzh");
    test::WriteFile(notArchive, "this is no archive");
    EXPECT_FALSE(LhaCommand(nullptr, "e", notArchive, folder_ + test::Sep));
    EXPECT_FALSE(LhaCommand(nullptr, "u", In("x.lzh"), In("no such file.txt")));
}

}  // namespace
}  // namespace kagiroku
