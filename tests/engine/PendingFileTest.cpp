// The pending file on the platform's own calls (POSIX natively, Win32 under
// Wine): exclusive creation, free temporary names, and a commit that never
// replaces a file that appeared meanwhile unless asked to.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "TestFiles.h"
#include "engine/IoError.h"
#include "engine/PendingFile.h"

namespace kagiroku {
namespace {

using test::Bytes;

void Put(PendingFile& file, const std::string& text) {
    file.File().Write(text.data(), static_cast<int32_t>(text.size()));
}

TEST(PendingFile, TakesTheFirstFreeTemporaryNameAndLeavesTakenOnesAlone) {
    test::TempFolder dir;
    test::WriteFileBytes(dir / "out.~@@", test::ToBytes("a"));
    test::WriteFileBytes(dir / "out~1.~@@", test::ToBytes("b"));
    {
        PendingFile pending(dir / "out.txt");
        EXPECT_EQ(pending.TempPath(), dir / "out~2.~@@");
        Put(pending, "new");
        pending.Commit(false);
    }
    EXPECT_EQ(test::TakeSnapshot(dir.Path()),
              (test::Snapshot{{"out.~@@", "a"}, {"out~1.~@@", "b"}, {"out.txt", "new"}}));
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
