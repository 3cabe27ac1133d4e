// Files the library makes on Linux: without a name until whole (and, where the file system
// refuses that, under a fresh name that goes on every way out), in an output folder held open,
// and a new archive written into a descriptor the caller passes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>

#include "LhaTestSupport.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaPlatform.h"
#include "lha/LhaResult.h"
#include "lha/TemporaryFile.h"

namespace kagiroku::test {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool IsTemporaryName(const std::string& name) { return name.rfind("~lh", 0) == 0; }

// Sources big enough that a command reports several times while it writes.
class LhaFilesByHandle : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        testing::RefuseUnnamedTemporaryFiles(GetParam());
        ASSERT_TRUE(MakeDirectory(dir / "src"));
        WriteFileBytes(dir / "src/big.txt", TextBytes(1500000, 41));
        WriteFileBytes(dir / "src/noise.bin", PatternBytes(700000, 42));
    }
    void TearDown() override { testing::RefuseUnnamedTemporaryFiles(false); }
    bool Named() const { return GetParam(); }

    // Runs the line; `during` is called at the second report, while the command writes.
    int Run(const std::string& line, const std::function<void()>& during) {
        int calls = 0;
        return RunUnlhaCommand(line, nullptr, [&](uint64_t, uint64_t) {
            if (++calls == 2) during();
            return 0;
        });
    }
    std::string Update(const std::string& archive) const {
        return "u " + Quoted(archive) + " " + Quoted(dir / "src/") + " big.txt noise.bin";
    }

    TempFolder dir;
};

TEST_P(LhaFilesByHandle, AnArchiveAndAMemberHaveNoNameUntilWhole) {
    std::vector<std::string> seen;
    ASSERT_EQ(Run(Update(dir / "src/a.lzh"), [&] { seen = ListFolder(dir / "src"); }), kLhaOk);
    ASSERT_EQ(seen.size(), Named() ? 3u : 2u) << "the sources, and a named temporary file only in the named form";
    EXPECT_EQ(IsTemporaryName(seen.back()), Named()) << "sorted: \"~lh\" comes last";
    EXPECT_EQ(ListFolder(dir / "src"), (std::vector<std::string>{"a.lzh", "big.txt", "noise.bin"}));

    ASSERT_TRUE(MakeDirectory(dir / "out"));
    seen.clear();
    ASSERT_EQ(
        Run("e " + Quoted(dir / "src/a.lzh") + " " + Quoted(dir / "out/"), [&] { seen = ListFolder(dir / "out"); }),
        kLhaOk);
    ASSERT_EQ(seen.size(), Named() ? 1u : 0u);
    if (Named()) {
        EXPECT_TRUE(IsTemporaryName(seen.front()));
    }
    EXPECT_EQ(ListFolder(dir / "out"), (std::vector<std::string>{"big.txt", "noise.bin"}));
    EXPECT_EQ(ReadFileBytes(dir / "out/noise.bin"), ReadFileBytes(dir / "src/noise.bin"));
}

// The output folder swapped for a link to another folder while members are written: every member
// still goes to the folder the command opened, and nothing reaches the link's target.
TEST_P(LhaFilesByHandle, AnOutputFolderSwappedForALinkRedirectsNothing) {
    ASSERT_EQ(RunUnlhaCommand(Update(dir / "a.lzh"), nullptr), kLhaOk);
    ASSERT_TRUE(MakeDirectory(dir / "out"));
    ASSERT_TRUE(MakeDirectory(dir / "elsewhere"));
    ASSERT_EQ(Run("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "out/"),
                  [&] {
                      ASSERT_EQ(::rename((dir / "out").c_str(), (dir / "moved").c_str()), 0);
                      ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "out").c_str()), 0);
                  }),
              kLhaOk);
    EXPECT_EQ(ListFolder(dir / "moved"), (std::vector<std::string>{"big.txt", "noise.bin"}));
    EXPECT_TRUE(ListFolder(dir / "elsewhere").empty());
}

// "-h<N>": a new archive written into the caller's open file, which stays open; nothing is made
// at the archive's name.
TEST_P(LhaFilesByHandle, AnArchiveGoesIntoAGivenDescriptor) {
    const int fd = ::open((dir / "into.bin").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string update = "u -h" + std::to_string(fd) + " " + Quoted(dir / "named.lzh") + " " +
                               Quoted(dir / "src/") + " big.txt noise.bin";
    ASSERT_EQ(RunUnlhaCommand(update, nullptr), kLhaOk);
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << "the caller's descriptor stays open";
    ::close(fd);
    EXPECT_FALSE(PathExists(dir / "named.lzh"));
    ASSERT_TRUE(MakeDirectory(dir / "out"));
    ASSERT_EQ(RunUnlhaCommand("e " + Quoted(dir / "into.bin") + " " + Quoted(dir / "out/"), nullptr), kLhaOk);
    EXPECT_EQ(ReadFileBytes(dir / "out/big.txt"), ReadFileBytes(dir / "src/big.txt"));
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"into.bin", "out", "src"}));

    // A descriptor that is no regular file, and switches that do not say one.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(RunUnlhaCommand("u -h" + std::to_string(pipeEnds[1]) + " x.lzh " + Quoted(dir / "src/big.txt"), nullptr),
              kLhaCannotWrite);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    for (const char* bad : {"u -h x.lzh", "u -h5x x.lzh", "e -h5 x.lzh"})
        EXPECT_EQ(RunUnlhaCommand(std::string(bad) + " " + Quoted(dir / "src/big.txt"), nullptr), kLhaCommandName)
            << bad;
}

INSTANTIATE_TEST_SUITE_P(Forms, LhaFilesByHandle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& form) {
                             return form.param ? std::string("Named") : std::string("Unnamed");
                         });

}  // namespace
}  // namespace kagiroku::test
