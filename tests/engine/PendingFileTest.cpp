// The pending file on the platform's own calls (POSIX natively, Win32 under
// Wine): exclusive creation, free temporary names, and a commit that never
// replaces a file that appeared meanwhile unless asked to.
#include <gtest/gtest.h>

#include <map>
#include <vector>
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
// block nothing: where a pending file takes a name while it is written (a file
// system without unnamed files, or Windows), it draws a fresh random one
// beside its final name.
TEST(PendingFile, DrawsAFreshRandomNameBesideTheFinalNameAndLeavesPlantedOnesAlone) {
    testing::RefuseUnnamedFiles(true);
    test::TempFolder dir;
    test::Snapshot planted{{"out.~@@", "a"}};
    for (int n = 1; n < 100; ++n)
        planted["out~" + std::to_string(n) + ".~@@"] = "b";
    for (const auto& [name, text] : planted)
        test::WriteFileBytes(dir / name, test::ToBytes(text));
    {
        PendingFile pending(dir / "out.txt");
        PendingFile second(dir / "out.txt");
        std::vector<std::string> made;
        for (const std::string& name : test::ListFolder(dir.Path()))
            if (!planted.count(name)) made.push_back(name);
        ASSERT_EQ(made.size(), 2u);
        for (const std::string& name : made) {
            ASSERT_EQ(name.size(), 4 + 16 + 4u) << name;
            EXPECT_EQ(name.compare(0, 4, "out~"), 0) << name;
            EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 4), 20u) << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".~@@");
        }
        Put(pending, "new");
        pending.Commit(false);
    }
    testing::RefuseUnnamedFiles(false);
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
    }
    EXPECT_TRUE(test::TakeSnapshot(dir.Path()).empty());
}

}  // namespace
}  // namespace kagiroku
