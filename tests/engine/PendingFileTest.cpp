// The pending file on the platform's own calls (POSIX natively, Win32 under
// Wine): exclusive creation, free temporary names, and a commit that never
// replaces a file that appeared meanwhile unless asked to.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestFiles.h"
#include "engine/core/IoError.h"
#include "engine/files/PendingFile.h"

namespace kagiroku {
namespace {

using test::Bytes;

void Put(PendingFile& file, const std::string& text) {
    file.File().Write(text.data(), static_cast<int32_t>(text.size()));
}

// Names planted where a guessable scheme would look (the name with ".~@@", then "~1", "~2", ...)
// block nothing: each pending file draws a fresh random name beside its final name.
TEST(PendingFile, DrawsAFreshRandomNameBesideTheFinalNameAndLeavesPlantedOnesAlone) {
    test::TempFolder dir;
    test::Snapshot planted{{"out.~@@", "a"}};
    for (int n = 1; n < 100; ++n)
        planted["out~" + std::to_string(n) + ".~@@"] = "b";
    for (const auto& [name, text] : planted)
        test::WriteFileBytes(dir / name, test::ToBytes(text));
    std::string first;
    {
        PendingFile pending(dir / "out.txt");
        PendingFile second(dir / "out.txt");
        first = pending.TempPath();
        const std::string prefix = dir / "out~";
        ASSERT_EQ(first.size(), prefix.size() + 16 + 4) << first;
        EXPECT_EQ(first.compare(0, prefix.size(), prefix), 0) << first;
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef", prefix.size()), prefix.size() + 16) << first;
        EXPECT_EQ(first.substr(first.size() - 4), ".~@@");
        EXPECT_NE(second.TempPath(), first);
        Put(pending, "new");
        pending.Commit(false);
    }
    planted["out.txt"] = "new";
    EXPECT_EQ(test::TakeSnapshot(dir.Path()), planted);
}

TEST(PendingFile, CommitKeepsAFileThatAppearedUnlessToldToReplaceIt) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        test::TempFolder dir;
        PendingFile pending(dir / "out.txt");
        Put(pending, "new");
        // Someone else's file takes the final name while ours is written.
        test::WriteFileBytes(dir / "out.txt", test::ToBytes("theirs"));
        if (replace) {
            pending.Commit(true);
            EXPECT_EQ(test::TakeSnapshot(dir.Path()), (test::Snapshot{{"out.txt", "new"}}));
        } else {
            EXPECT_EQ(test::IoCodeOf([&] { pending.Commit(false); }), IoFileExists);
            EXPECT_EQ(test::TakeSnapshot(dir.Path()), (test::Snapshot{{"out.txt", "theirs"}}));
        }
    }
}

TEST(PendingFile, IsRemovedWhenDroppedOrAbandoned) {
    test::TempFolder dir;
    {
        PendingFile dropped(dir / "one.bin");
        Put(dropped, "x");
        PendingFile abandoned(dir / "two.bin");
        Put(abandoned, "y");
        abandoned.Abandon();
        EXPECT_FALSE(test::PathExists(abandoned.TempPath()));
        EXPECT_TRUE(test::PathExists(dropped.TempPath()));
    }
    EXPECT_TRUE(test::TakeSnapshot(dir.Path()).empty());
}

}  // namespace
}  // namespace kagiroku
