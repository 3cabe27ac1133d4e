// What "u" and "e" do when something else already sits under the name they are to write: a
// symbolic link to a file outside, a FIFO or a plain file. Nothing is ever opened through the
// name, a FIFO never stops the run, nothing outside changes, and what the library makes is the
// owner's only (0600) whatever the umask. (Names the library makes up for its temporary files
// are tested in tests/fuzz/PlantedTemporaryTest.cpp.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LhaTestSupport.h"
#include "PlantedThings.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace kagiroku::test {
namespace {

using planted::Describe;
using planted::kAll;
using planted::ModeOf;
using planted::Planted;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A work folder, and beside it a folder "outside" with a file no command may touch.
class PlantedNames : public ::testing::Test {
protected:
    void SetUp() override {
        previousMask_ = ::umask(022);
        ASSERT_TRUE(MakeDirectory(dir / "work"));
        ASSERT_TRUE(MakeDirectory(dir / "outside"));
        WriteFileBytes(Precious(), ToBytes("precious"));
    }
    void TearDown() override { ::umask(previousMask_); }

    std::string Work(const std::string& name) const { return dir / ("work/" + name); }
    std::string Precious() const { return dir / "outside/precious.txt"; }
    std::string Missing() const { return dir / "outside/missing.txt"; }

    void Plant(Planted p, const std::string& at) {
        ASSERT_TRUE(planted::Plant(p, at, Precious(), Missing())) << Describe(p) << " at " << at;
    }

    // The planted thing is still there as it was, and nothing outside has changed.
    void ExpectUntouched(Planted p, const std::string& at) {
        const std::string what = Describe(p);
        switch (p) {
        case Planted::Link:
        case Planted::DanglingLink: {
            EXPECT_TRUE(S_ISLNK(ModeOf(at))) << what;
            char target[4096] = {};
            ASSERT_GT(::readlink(at.c_str(), target, sizeof target - 1), 0) << what;
            EXPECT_EQ(std::string(target), p == Planted::Link ? Precious() : Missing()) << what;
            break;
        }
        case Planted::Fifo: EXPECT_TRUE(S_ISFIFO(ModeOf(at))) << what; break;
        case Planted::PlainFile: EXPECT_EQ(ReadFileBytes(at), ToBytes("planted")) << what; break;
        }
        ExpectOutsideUntouched(what);
    }

    void ExpectOutsideUntouched(const std::string& what) {
        EXPECT_EQ(ReadFileBytes(Precious()), ToBytes("precious")) << what;
        EXPECT_EQ(ListFolder(dir / "outside"), std::vector<std::string>{"precious.txt"}) << what;
    }

    void ExpectOwnerOnlyFile(const std::string& path, const Bytes& content, const std::string& what) {
        EXPECT_TRUE(S_ISREG(ModeOf(path))) << what;
        EXPECT_EQ(ModeOf(path) & 07777, 0600u) << what;
        EXPECT_EQ(ReadFileBytes(path), content) << what;
    }

    // The archive a.lzh in the work folder, holding a.txt and b.txt.
    void MakeArchive() {
        WriteFileBytes(Work("a.txt"), ToBytes("member a"));
        WriteFileBytes(Work("b.txt"), ToBytes("member b"));
        ASSERT_EQ(RunUnlhaCommand("u " + Quoted(Work("a.lzh")) + " " + Quoted(Work("")) + " a.txt b.txt", nullptr),
                  kLhaOk);
    }

    TempFolder dir;

private:
    mode_t previousMask_ = 0;
};

TEST_F(PlantedNames, UpdateNeverWritesThroughWhatSitsAtTheArchiveName) {
    WriteFileBytes(Work("a.txt"), ToBytes("to add"));
    for (Planted p : kAll) {
        const std::string archive = Work("archive.lzh");
        Plant(p, archive);
        const int expected = p == Planted::PlainFile ? kLhaNotArchive : kLhaArchiveOpen;
        EXPECT_EQ(RunUnlhaCommand("u " + Quoted(archive) + " " + Quoted(Work("a.txt")), nullptr), expected)
            << Describe(p);
        ExpectUntouched(p, archive);
        EXPECT_EQ(ListFolder(Work("")), (std::vector<std::string>{"a.txt", "archive.lzh"})) << "no temporary file";
        RemoveFile(archive);
    }
}

TEST_F(PlantedNames, ANewArchiveIsOwnerOnlyAndAnUpdatedOneKeepsItsMode) {
    MakeArchive();
    ExpectOwnerOnlyFile(Work("a.lzh"), ReadFileBytes(Work("a.lzh")), "new archive");
    ASSERT_EQ(::chmod(Work("a.lzh").c_str(), 0644), 0);
    WriteFileBytes(Work("c.txt"), ToBytes("member c"));
    ASSERT_EQ(RunUnlhaCommand("u " + Quoted(Work("a.lzh")) + " " + Quoted(Work("c.txt")), nullptr), kLhaOk);
    EXPECT_EQ(ModeOf(Work("a.lzh")) & 07777, 0644u);
}

TEST_F(PlantedNames, ExtractionKeepsWhatSitsAtAMembersNameUnlessToldToReplaceIt) {
    MakeArchive();
    ASSERT_TRUE(MakeDirectory(Work("out")));
    for (Planted p : kAll) {
        const std::string target = Work("out/a.txt");
        Plant(p, target);
        const std::string line = Quoted(Work("a.lzh")) + " " + Quoted(Work("out/"));
        EXPECT_EQ(RunUnlhaCommand("e " + line, nullptr), kLhaMoreFresh) << Describe(p);
        ExpectUntouched(p, target);
        ExpectOwnerOnlyFile(Work("out/b.txt"), ToBytes("member b"), Describe(p));

        // -o replaces the name itself, never what a link leads to.
        EXPECT_EQ(RunUnlhaCommand("e -o " + line, nullptr), kLhaOk) << Describe(p);
        ExpectOwnerOnlyFile(target, ToBytes("member a"), Describe(p));
        ExpectOutsideUntouched(Describe(p));
        EXPECT_EQ(ListFolder(Work("out")), (std::vector<std::string>{"a.txt", "b.txt"})) << "no temporary file";
        RemoveFile(target);
        RemoveFile(Work("out/b.txt"));
    }
}

TEST_F(PlantedNames, AFifoToExtractOrToAddIsRefusedWithoutWaiting) {
    MakeArchive();
    ASSERT_EQ(::mkfifo(Work("pipe.lzh").c_str(), 0600), 0);
    EXPECT_EQ(RunUnlhaCommand("e " + Quoted(Work("pipe.lzh")) + " " + Quoted(Work("")), nullptr), kLhaArchiveOpen);
    EXPECT_EQ(RunUnlhaCommand("u " + Quoted(Work("a.lzh")) + " " + Quoted(Work("pipe.lzh")), nullptr), kLhaFileOpen);
}

}  // namespace
}  // namespace kagiroku::test
