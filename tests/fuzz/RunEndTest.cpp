// The end of a run, where it meets other programs: a source that another
// program replaces or writes to while it is encrypted is not deleted, and a
// stop asked for while the finished file is synced still wins over the rename.
// Both happen at the sync of the finished container or restored file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "FaultInjection.h"
#include "app/RunSteps.h"
#include "engine/core/Progress.h"
#include "tests/support/TestSupport.h"

namespace kagiroku {
namespace faults {
namespace {

const std::string Password = "run-end-42";
constexpr std::size_t SourceSize = 300 * 1024 + 77;

class RunEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = test::PatternText(SourceSize, 31);
        test::WriteFile(source, original);
    }

    // The first sync of a file the run writes runs `action` once.
    Plan AtFirstSync(std::function<void()> action) {
        Plan plan;
        plan.folder = root.Path();
        plan.beforeSync = [this, action](const std::string&) {
            if (synced++ == 0) action();
        };
        return plan;
    }

    static EncryptOptions Deleting(int format) {
        EncryptOptions options;
        options.deleteSource = true;
        options.format = format;
        options.kdfCost = 10;
        return options;
    }

    test::TempFolder root{"run-end"};
    const std::string source = root / "source.dat";
    const std::string output = root / "source.&at";
    std::string original;
    int synced = 0;
};

// The names in a snapshot, for a failure's message.
std::string Names(const test::Snapshot& snapshot) {
    std::string names;
    for (const auto& entry : snapshot)
        names += entry.first + " ";
    return names;
}

void Append(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

TEST_F(RunEndTest, DeleteSourceTakesOnlyTheFileThatWasRead) {
    struct Case {
        const char* what;
        std::function<void(const std::string& source)> meanwhile;
        SourceKept kept;
    };
    const Case cases[] = {
        {"untouched", [](const std::string&) {}, SourceKept::No},
        {"replaced by another file",
         [](const std::string& path) {
             test::WriteFile(path + ".new", "the new content");
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         SourceKept::Replaced},
        {"appended to", [](const std::string& path) { Append(path, "and a new line\n"); }, SourceKept::Changed},
        {"rewritten in place, same size",
         [](const std::string& path) {
             const int fd = open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, "X", 1, 10), 1);
             close(fd);
         },
         SourceKept::Changed},
    };
    for (int format : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            test::WriteFile(source, original);
            std::remove(output.c_str());
            synced = 0;
            std::string left;
            Outcome result;
            {
                Armed armed(AtFirstSync([&] { c.meanwhile(source); }));
                result = RunEncryption(source, output, Password, Deleting(format), nullptr);
                left = test::PathExists(source) ? test::ReadFile(source) : "(gone)";
            }
            EXPECT_EQ(synced, 1);
            // The container is made either way: the run succeeded.
            EXPECT_EQ(result.status, Status::Success);
            EXPECT_TRUE(test::PathExists(output));
            EXPECT_EQ(result.sourceKept, c.kept);
            EXPECT_EQ(result.sourceDeleted, c.kept == SourceKept::No);
            if (c.kept == SourceKept::No)
                EXPECT_EQ(left, "(gone)");
            else
                EXPECT_NE(left, "(gone)") << "data that was never encrypted was deleted";
        }
    }
}

// A stop (Ctrl-C, a closed terminal, Cancel) that comes while the finished
// file is synced: the next report throws, nothing takes its final name, and the
// source is not deleted.
TEST_F(RunEndTest, AStopDuringTheLastSyncWinsOverTheRename) {
    bool stopAsked = false;
    const RunProgress progress = [&](RunStage, int64_t, int64_t) {
        if (stopAsked) throw Cancelled();
    };
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    for (int format : {1, 2}) {
        SCOPED_TRACE("encrypt, format " + std::to_string(format));
        stopAsked = false;
        synced = 0;
        Armed armed(AtFirstSync([&] { stopAsked = true; }));
        EXPECT_THROW(RunEncryption(source, output, Password, Deleting(format), nullptr, progress), Cancelled);
        EXPECT_EQ(synced, 1);
        const test::Snapshot after = test::TakeSnapshot(root.Path());
        EXPECT_TRUE(after == before) << Names(after);
    }
    for (int format : {1, 2}) {
        SCOPED_TRACE("decrypt, format " + std::to_string(format));
        EncryptOptions options = Deleting(format);
        options.deleteSource = false;
        ASSERT_EQ(RunEncryption(source, output, Password, options, nullptr).status, Status::Success);
        ASSERT_EQ(std::rename(source.c_str(), (root / "kept.dat").c_str()), 0);
        const test::Snapshot made = test::TakeSnapshot(root.Path());
        stopAsked = false;
        synced = 0;
        {
            Armed armed(AtFirstSync([&] { stopAsked = true; }));
            EXPECT_THROW(RunDecryption(output, Password, DecryptOptions{}, nullptr, progress), Cancelled);
        }
        EXPECT_EQ(synced, 1);
        const test::Snapshot after = test::TakeSnapshot(root.Path());
        EXPECT_TRUE(after == made) << Names(after);
        ASSERT_EQ(std::rename((root / "kept.dat").c_str(), source.c_str()), 0);
        std::remove(output.c_str());
    }
}

}  // namespace
}  // namespace faults
}  // namespace kagiroku
