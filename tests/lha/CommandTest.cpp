// The "u" and "e" commands on real files: creating and updating archives, extracting them, and
// what happens to files that exist already.
#include <gtest/gtest.h>

#include "LhaTestSupport.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/Platform.h"

namespace kagiroku::test {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

int Command(const std::string& line, const ReplaceQuestion& ask = nullptr) { return RunUnlhaCommand(line, ask); }

// Shift-JIS in the Windows build, UTF-8 elsewhere.
const char kJapaneseName[] = "日本語 テキスト.txt";

struct SampleFile {
  std::string name;
  Bytes data;
};

std::vector<SampleFile> Samples() {
  Bytes big = TextBytes(1200000, 21);
  const Bytes noise = RandomBytes(100000, 22);
  big.insert(big.end(), noise.begin(), noise.end());
  return {{"empty.txt", {}},
          {"one.bin", AsBytes("Z")},
          {"random.bin", RandomBytes(200000, 23)},
          {"big.txt", big},
          {"name with blanks.txt", TextBytes(5000, 24)},
          {kJapaneseName, AsBytes("Japanese name\r\n")}};
}

TEST(UnlhaCommand, UpdateThenExtractGivesTheSameFiles) {
  ScratchFolder dir;
  std::string line = "u " + Quoted(dir / "set.lzh") + " " + Quoted(dir.Path());
  for (const SampleFile& f : Samples()) {
    WriteFile(dir / f.name, f.data);
    line += " " + Quoted(f.name);
  }
  ASSERT_EQ(Command(line), kLhaOk);
  // Incompressible data is stored, and the archive is no bigger than needed.
  EXPECT_LT(ReadFile(dir / "set.lzh").size(), 200000u + 1300000u / 2);

  ASSERT_EQ(Command("e " + Quoted(dir / "set.lzh") + " " + Quoted(dir / "out\\")), kLhaOk);
  for (const SampleFile& f : Samples()) EXPECT_EQ(ReadFile(dir / ("out/" + f.name)), f.data) << f.name;
  EXPECT_EQ(FolderEntries(dir / "out").size(), Samples().size()) << "no temporary files are left";
}

TEST(UnlhaCommand, UpdateAddsNewFilesAndReplacesOnlyWithNewerOnes) {
  ScratchFolder dir;
  const std::string archive = Quoted(dir / "a.lzh");
  WriteFile(dir / "a.txt", AsBytes("first"));
  SetFileTime(dir / "a.txt", 1600000000);
  ASSERT_EQ(Command("u " + archive + " " + Quoted(dir / "a.txt")), kLhaOk);
  const Bytes before = ReadFile(dir / "a.lzh");

  // Same time: nothing to do, and the archive is left exactly as it was.
  WriteFile(dir / "a.txt", AsBytes("second"));
  SetFileTime(dir / "a.txt", 1600000000);
  ASSERT_EQ(Command("u " + archive + " " + Quoted(dir / "a.txt")), kLhaOk);
  EXPECT_EQ(ReadFile(dir / "a.lzh"), before);

  SetFileTime(dir / "a.txt", 1600000100);
  WriteFile(dir / "b.txt", AsBytes("other"));
  ASSERT_EQ(Command("u " + archive + " " + Quoted(dir / "a.txt") + " " + Quoted(dir / "b.txt")), kLhaOk);
  ASSERT_EQ(Command("e " + archive + " " + Quoted(dir / "x/")), kLhaOk);
  EXPECT_EQ(ReadFile(dir / "x/a.txt"), AsBytes("second"));
  EXPECT_EQ(ReadFile(dir / "x/b.txt"), AsBytes("other"));
  EXPECT_EQ(FolderEntries(dir / "x"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(UnlhaCommand, FailuresLeaveAnExistingArchiveUntouched) {
  ScratchFolder dir;
  WriteFile(dir / "a.txt", AsBytes("data"));
  WriteFile(dir / "not.lzh", AsBytes("this is no archive at all, just some text"));
  EXPECT_EQ(Command("u " + Quoted(dir / "not.lzh") + " " + Quoted(dir / "a.txt")), kLhaNotArchive);
  EXPECT_EQ(ReadFile(dir / "not.lzh"), AsBytes("this is no archive at all, just some text"));

  ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt")), kLhaOk);
  const Bytes good = ReadFile(dir / "a.lzh");
  EXPECT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "missing.txt")), kLhaFileOpen);
  EXPECT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path())), kLhaCommandName);
  Bytes cut = good;
  cut.resize(cut.size() - 3);
  WriteFile(dir / "cut.lzh", cut);
  SetFileTime(dir / "a.txt", 2000000000);
  EXPECT_EQ(Command("u " + Quoted(dir / "cut.lzh") + " " + Quoted(dir / "a.txt")), kLhaHeaderBroken);
  EXPECT_EQ(ReadFile(dir / "cut.lzh"), cut);
  EXPECT_EQ(ReadFile(dir / "a.lzh"), good);
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"a.lzh", "a.txt", "cut.lzh", "not.lzh"}));
}

TEST(UnlhaCommand, TheArchiveMayBeAddedToItself) {
  ScratchFolder dir;
  WriteFile(dir / "a.txt", AsBytes("data"));
  ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt")), kLhaOk);
  const Bytes old = ReadFile(dir / "a.lzh");
  ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.lzh")), kLhaOk);
  ASSERT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "x/")), kLhaOk);
  EXPECT_EQ(ReadFile(dir / "x/a.lzh"), old);
}

class LhaExistingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "a.txt", AsBytes("new a"));
    WriteFile(dir / "b.txt", AsBytes("new b"));
    ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt") + " " + Quoted(dir / "b.txt")), kLhaOk);
    ASSERT_TRUE(MakeDirectory(dir / "out"));
    WriteFile(dir / "out/a.txt", AsBytes("old a"));
  }
  int Extract(const std::string& switches, const ReplaceQuestion& ask) {
    return Command("e " + switches + Quoted(dir / "a.lzh") + " " + Quoted(dir / "out/"), ask);
  }

  ScratchFolder dir;
};

TEST_F(LhaExistingFiles, WithoutAQuestionTheyAreKeptAndTheOthersExtracted) {
  EXPECT_EQ(Extract("", nullptr), kLhaMoreFresh);
  EXPECT_EQ(ReadFile(dir / "out/a.txt"), AsBytes("old a"));
  EXPECT_EQ(ReadFile(dir / "out/b.txt"), AsBytes("new b"));
}

TEST_F(LhaExistingFiles, TheQuestionDecides) {
  std::vector<std::string> asked;
  EXPECT_EQ(Extract("", [&](const std::string& path) {
              asked.push_back(path);
              return false;
            }),
            kLhaMoreFresh);
  EXPECT_EQ(ReadFile(dir / "out/a.txt"), AsBytes("old a"));
  ASSERT_EQ(asked.size(), 1u) << "only for the file that exists";
  EXPECT_EQ(asked[0], dir / "out/a.txt");
  EXPECT_EQ(ReadFile(dir / "out/b.txt"), AsBytes("new b"));

  EXPECT_EQ(Extract("", [](const std::string&) { return true; }), kLhaOk);
  EXPECT_EQ(ReadFile(dir / "out/a.txt"), AsBytes("new a"));
}

TEST_F(LhaExistingFiles, SwitchOReplacesWithoutAsking) {
  bool asked = false;
  EXPECT_EQ(Extract("-o ", [&](const std::string&) { return asked = true; }), kLhaOk);
  EXPECT_FALSE(asked);
  EXPECT_EQ(ReadFile(dir / "out/a.txt"), AsBytes("new a"));
}

TEST(UnlhaCommand, ExtractionNamesChosenMembersAndMakesItsFolder) {
  ScratchFolder dir;
  WriteFile(dir / "a.txt", AsBytes("a"));
  WriteFile(dir / "b.txt", AsBytes("b"));
  ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path()) + " a.txt b.txt"), kLhaOk);
  ASSERT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "new/deeper/") + " b.txt"), kLhaOk);
  EXPECT_EQ(FolderEntries(dir / "new/deeper"), std::vector<std::string>{"b.txt"});
  // A folder without its closing separator reads as a member name, and no member has that name.
  EXPECT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "new")), kLhaNotExist);
  EXPECT_EQ(Command("e " + Quoted(dir / "missing.lzh") + " " + Quoted(dir.Path())), kLhaArchiveOpen);
  EXPECT_EQ(Command("e " + Quoted(dir / "a.txt") + " " + Quoted(dir.Path())), kLhaNotArchive);
}

TEST(UnlhaCommand, ASecondCallWhileOneRunsIsRefused) {
  ScratchFolder dir;
  WriteFile(dir / "a.txt", AsBytes("a"));
  ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt")), kLhaOk);
  int inner = -1;
  const int outer = RunUnlhaCommandExclusive("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path()),
                                             [&](const std::string&) {
                                               EXPECT_TRUE(UnlhaCommandRunning());
                                               inner = RunUnlhaCommandExclusive("e x.lzh", nullptr);
                                               return false;
                                             });
  EXPECT_EQ(outer, kLhaMoreFresh);
  EXPECT_EQ(inner, kLhaAlreadyRunning);
  EXPECT_FALSE(UnlhaCommandRunning());
  EXPECT_EQ(RunUnlhaCommandExclusive("l " + Quoted(dir / "a.lzh"), nullptr), kLhaCommandName);
}

}  // namespace
}  // namespace kagiroku::test
