// The "u" and "e" commands on real files: creating and updating archives, extracting them, and
// what happens to files that exist already.
#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "LhaTestSupport.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace kagiroku::test {
namespace {

// Quotes keep a name with blanks, such as "name with blanks.txt", as one argument on the command
// line.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Runs a command line with no progress callback. ask, when given, is the question put for a file
// that already exists.
int Command(const std::string& line, const ReplaceQuestion& ask = nullptr) { return RunUnlhaCommand(line, ask); }

// Shift-JIS in the Windows build, UTF-8 elsewhere.
const char kJapaneseName[] = "日本語 テキスト.txt";

struct SampleFile {
    std::string name;
    Bytes data;
};

// Six files: an empty one, one byte, 200000 random bytes, 1300000 bytes of text then random bytes,
// a name with blanks and the non-ASCII name above. The list is built afresh on each call.
std::vector<SampleFile> Samples() {
    Bytes big = TextBytes(1200000, 21);
    const Bytes noise = PatternBytes(100000, 22);
    big.insert(big.end(), noise.begin(), noise.end());
    return {{"empty.txt", {}},
            {"one.bin", ToBytes("Z")},
            {"random.bin", PatternBytes(200000, 23)},
            {"big.txt", big},
            {"name with blanks.txt", TextBytes(5000, 24)},
            {kJapaneseName, ToBytes("Japanese name\r\n")}};
}

TEST(UnlhaCommand, UpdateThenExtractGivesTheSameFiles) {
    TempFolder dir;
    // The folder after the archive is the base from which the plain names that follow are read.
    std::string line = "u " + Quoted(dir / "set.lzh") + " " + Quoted(dir.Path());
    for (const SampleFile& f : Samples()) {
        WriteFileBytes(dir / f.name, f.data);
        line += " " + Quoted(f.name);
    }
    ASSERT_EQ(Command(line), kLhaOk);
    // Incompressible data is stored, and the archive is no bigger than needed.
    EXPECT_LT(ReadFileBytes(dir / "set.lzh").size(), 200000u + 1300000u / 2);

    // The closing backslash marks the target as a folder; members are extracted flat into out.
    ASSERT_EQ(Command("e " + Quoted(dir / "set.lzh") + " " + Quoted(dir / "out\\")), kLhaOk);
    for (const SampleFile& f : Samples())
        EXPECT_EQ(ReadFileBytes(dir / ("out/" + f.name)), f.data) << f.name;
    EXPECT_EQ(ListFolder(dir / "out").size(), Samples().size()) << "no temporary files are left";
}

TEST(UnlhaCommand, UpdateAddsNewFilesAndReplacesOnlyWithNewerOnes) {
    TempFolder dir;
    const std::string archive = Quoted(dir / "a.lzh");
    WriteFileBytes(dir / "a.txt", ToBytes("first"));
    // SetFileTime sets the modification time in seconds, and "u" compares it with the member's
    // time to decide on replacing.
    SetFileTime(dir / "a.txt", 1600000000);
    ASSERT_EQ(Command("u " + archive + " " + Quoted(dir / "a.txt")), kLhaOk);
    const Bytes before = ReadFileBytes(dir / "a.lzh");

    // Same time: nothing to do, and the archive is left exactly as it was.
    WriteFileBytes(dir / "a.txt", ToBytes("second"));
    SetFileTime(dir / "a.txt", 1600000000);
    ASSERT_EQ(Command("u " + archive + " " + Quoted(dir / "a.txt")), kLhaOk);
    EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), before);

    // 100 seconds later than the member, so a.txt now replaces it, and b.txt, new to the archive,
    // is added in the same run.
    SetFileTime(dir / "a.txt", 1600000100);
    WriteFileBytes(dir / "b.txt", ToBytes("other"));
    ASSERT_EQ(Command("u " + archive + " " + Quoted(dir / "a.txt") + " " + Quoted(dir / "b.txt")), kLhaOk);
    ASSERT_EQ(Command("e " + archive + " " + Quoted(dir / "x/")), kLhaOk);
    EXPECT_EQ(ReadFileBytes(dir / "x/a.txt"), ToBytes("second"));
    EXPECT_EQ(ReadFileBytes(dir / "x/b.txt"), ToBytes("other"));
    // Exactly two members: replacing a.txt must not leave its old copy in the archive.
    EXPECT_EQ(ListFolder(dir / "x"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(UnlhaCommand, FailuresLeaveAnExistingArchiveUntouched) {
    TempFolder dir;
    WriteFileBytes(dir / "a.txt", ToBytes("data"));
    WriteFileBytes(dir / "not.lzh", ToBytes("this is no archive at all, just some text"));
    // A plain text file is no archive; "u" refuses it with kLhaNotArchive and leaves it as it was.
    EXPECT_EQ(Command("u " + Quoted(dir / "not.lzh") + " " + Quoted(dir / "a.txt")), kLhaNotArchive);
    EXPECT_EQ(ReadFileBytes(dir / "not.lzh"), ToBytes("this is no archive at all, just some text"));

    ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt")), kLhaOk);
    const Bytes good = ReadFileBytes(dir / "a.lzh");
    // A missing input file fails with kLhaFileOpen, and the folder given with no names after it
    // fails with kLhaCommandName. a.lzh must come through both unchanged.
    EXPECT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "missing.txt")), kLhaFileOpen);
    EXPECT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path())), kLhaCommandName);
    // An archive three bytes short. a.txt gets a later time, so without the error it would be
    // replaced inside it.
    Bytes cut = good;
    cut.resize(cut.size() - 3);
    WriteFileBytes(dir / "cut.lzh", cut);
    SetFileTime(dir / "a.txt", 2000000000);
    EXPECT_EQ(Command("u " + Quoted(dir / "cut.lzh") + " " + Quoted(dir / "a.txt")), kLhaHeaderBroken);
    EXPECT_EQ(ReadFileBytes(dir / "cut.lzh"), cut);
    EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), good);
    // Only the files written here remain, so no failed run left a temporary file.
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.lzh", "a.txt", "cut.lzh", "not.lzh"}));
}

TEST(UnlhaCommand, TheArchiveMayBeAddedToItself) {
    TempFolder dir;
    WriteFileBytes(dir / "a.txt", ToBytes("data"));
    ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt")), kLhaOk);
    const Bytes old = ReadFileBytes(dir / "a.lzh");
    // Adding a.lzh to itself stores the archive as it was before this run, and extracted it must
    // equal those old bytes.
    ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.lzh")), kLhaOk);
    ASSERT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "x/")), kLhaOk);
    EXPECT_EQ(ReadFileBytes(dir / "x/a.lzh"), old);
}

// A file of this process's opened for reading, its name free to be renamed meanwhile.
intptr_t OpenToRead(const std::string& path) {
#ifdef _WIN32
    // On Windows the share flags let the name be renamed while the handle stays open, and
    // INVALID_HANDLE_VALUE becomes -1. Elsewhere open returns -1 on failure, so both match the
    // check below.
    return reinterpret_cast<intptr_t>(CreateFileA(path.c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
#else
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
}

// Closes a handle from OpenToRead with the matching system call.
void CloseOpened(intptr_t handle) {
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(handle));
#else
    ::close(static_cast<int>(handle));
#endif
}

// "-i<N>": the one file added is read from the caller's open file, from its start, with its size
// and time; the name on the line names the member only and is never opened, so another file put
// at that name, or none at all, changes nothing.
TEST(UnlhaCommand, AFileAddedByHandleIsTheOneOpenedNotTheOneAtItsName) {
    TempFolder dir;
    const Bytes opened = TextBytes(300000, 31);
    WriteFileBytes(dir / "notes.txt", opened);
    SetFileTime(dir / "notes.txt", 1600000000);
    const intptr_t handle = OpenToRead(dir / "notes.txt");
    ASSERT_NE(handle, -1);
    // The opened file now sits at aside.txt and a different file takes its name, so reading by
    // name would add "another file".
    ASSERT_EQ(std::rename((dir / "notes.txt").c_str(), (dir / "aside.txt").c_str()), 0);
    WriteFileBytes(dir / "notes.txt", ToBytes("another file"));
    // The switch carries the handle's number in decimal, then a blank before the archive.
    const std::string from = "-i" + std::to_string(handle) + " ";
    ASSERT_EQ(Command("u " + from + Quoted(dir / "a.lzh") + " " + Quoted(dir / "notes.txt")), kLhaOk);
    ASSERT_EQ(Command("u -m7 " + from + Quoted(dir / "b.lzh") + " " + Quoted(dir / "nowhere/kept.txt")), kLhaOk);
    // -i with no number, -i with extraction, and a number with trailing characters are all refused
    // as malformed.
    for (const char* bad : {"u -i", "e -i5", "u -i5x"})
        EXPECT_EQ(Command(std::string(bad) + " " + Quoted(dir / "c.lzh") + " " + Quoted(dir / "notes.txt")),
                  kLhaCommandName)
            << bad;
    EXPECT_EQ(Command("u " + from + Quoted(dir / "c.lzh") + " " + Quoted(dir / "notes.txt") + " " +
                      Quoted(dir / "aside.txt")),
              kLhaCommandName)
        << "one open file names one member";
    CloseOpened(handle);

    ASSERT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "out/")), kLhaOk);
    ASSERT_EQ(Command("e " + Quoted(dir / "b.lzh") + " " + Quoted(dir / "out/")), kLhaOk);
    // Both members land directly in out; the folder part of nowhere/kept.txt is not created.
    EXPECT_EQ(ListFolder(dir / "out"), (std::vector<std::string>{"kept.txt", "notes.txt"}));
    EXPECT_EQ(ReadFileBytes(dir / "out/notes.txt"), opened);
    EXPECT_EQ(ReadFileBytes(dir / "out/kept.txt"), opened);
    NativeFile restored;
    ASSERT_TRUE(restored.OpenRead(dir / "out/notes.txt"));
    // The extracted file carries the time set on the opened file before the rename, not that of
    // the file now at notes.txt.
    EXPECT_EQ(restored.ModifiedTime(), 1600000000);
    // None of the refused commands created c.lzh.
    EXPECT_FALSE(PathExists(dir / "c.lzh"));
}

class LhaExistingFiles : public ::testing::Test {
protected:
    // The archive holds a.txt and b.txt as "new …". out/a.txt already exists as "old a"; out/b.txt
    // does not.
    void SetUp() override {
        WriteFileBytes(dir / "a.txt", ToBytes("new a"));
        WriteFileBytes(dir / "b.txt", ToBytes("new b"));
        ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt") + " " + Quoted(dir / "b.txt")),
                  kLhaOk);
        ASSERT_TRUE(MakeDirectory(dir / "out"));
        WriteFileBytes(dir / "out/a.txt", ToBytes("old a"));
    }
    // switches, when given, must end with a blank; they go between "e" and the archive.
    int Extract(const std::string& switches, const ReplaceQuestion& ask) {
        return Command("e " + switches + Quoted(dir / "a.lzh") + " " + Quoted(dir / "out/"), ask);
    }

    TempFolder dir;
};

TEST_F(LhaExistingFiles, WithoutAQuestionTheyAreKeptAndTheOthersExtracted) {
    // With no question the existing a.txt is kept and the run reports kLhaMoreFresh. b.txt, which
    // did not exist, is still extracted.
    EXPECT_EQ(Extract("", nullptr), kLhaMoreFresh);
    EXPECT_EQ(ReadFileBytes(dir / "out/a.txt"), ToBytes("old a"));
    EXPECT_EQ(ReadFileBytes(dir / "out/b.txt"), ToBytes("new b"));
}

TEST_F(LhaExistingFiles, TheQuestionDecides) {
    std::vector<std::string> asked;
    // The question receives the full target path and answers no.
    EXPECT_EQ(Extract("",
                      [&](const std::string& path) {
                          asked.push_back(path);
                          return false;
                      }),
              kLhaMoreFresh);
    EXPECT_EQ(ReadFileBytes(dir / "out/a.txt"), ToBytes("old a"));
    ASSERT_EQ(asked.size(), 1u) << "only for the file that exists";
    EXPECT_EQ(asked[0], dir / "out/a.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out/b.txt"), ToBytes("new b"));

    // Answering yes replaces a.txt, and with no file kept the result is kLhaOk.
    EXPECT_EQ(Extract("", [](const std::string&) { return true; }), kLhaOk);
    EXPECT_EQ(ReadFileBytes(dir / "out/a.txt"), ToBytes("new a"));
}

TEST_F(LhaExistingFiles, SwitchOReplacesWithoutAsking) {
    bool asked = false;
    // The lambda would set asked and answer yes if it were called; -o must replace without calling
    // it.
    EXPECT_EQ(Extract("-o ", [&](const std::string&) { return asked = true; }), kLhaOk);
    EXPECT_FALSE(asked);
    EXPECT_EQ(ReadFileBytes(dir / "out/a.txt"), ToBytes("new a"));
}

TEST(UnlhaCommand, ExtractionNamesChosenMembersAndMakesItsFolder) {
    TempFolder dir;
    WriteFileBytes(dir / "a.txt", ToBytes("a"));
    WriteFileBytes(dir / "b.txt", ToBytes("b"));
    // Names after the base folder choose the files to add, here a.txt and b.txt.
    ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path()) + " a.txt b.txt"), kLhaOk);
    // Only b.txt is named for extraction, and both levels of new/deeper are created.
    ASSERT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "new/deeper/") + " b.txt"), kLhaOk);
    EXPECT_EQ(ListFolder(dir / "new/deeper"), std::vector<std::string>{"b.txt"});
    // A folder without its closing separator reads as a member name, and no member has that name.
    EXPECT_EQ(Command("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "new")), kLhaNotExist);
    // A missing archive fails with kLhaArchiveOpen, and an existing file that is no archive fails
    // with kLhaNotArchive.
    EXPECT_EQ(Command("e " + Quoted(dir / "missing.lzh") + " " + Quoted(dir.Path())), kLhaArchiveOpen);
    EXPECT_EQ(Command("e " + Quoted(dir / "a.txt") + " " + Quoted(dir.Path())), kLhaNotArchive);
}

TEST(UnlhaCommand, ASecondCallWhileOneRunsIsRefused) {
    TempFolder dir;
    WriteFileBytes(dir / "a.txt", ToBytes("a"));
    ASSERT_EQ(Command("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "a.txt")), kLhaOk);
    int inner = -1;
    // The question comes up because dir/a.txt already exists where the member goes. Inside it, a
    // second exclusive call is made while the first still runs.
    const int outer =
        RunUnlhaCommandExclusive("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path()), [&](const std::string&) {
            EXPECT_TRUE(UnlhaCommandRunning());
            inner = RunUnlhaCommandExclusive("e x.lzh", nullptr);
            // Answering no keeps a.txt, so the outer run ends with kLhaMoreFresh.
            return false;
        });
    EXPECT_EQ(outer, kLhaMoreFresh);
    EXPECT_EQ(inner, kLhaAlreadyRunning);
    // Once the outer call returns, nothing is marked running. The next call is accepted and fails
    // only because "l" is not a command it takes.
    EXPECT_FALSE(UnlhaCommandRunning());
    EXPECT_EQ(RunUnlhaCommandExclusive("l " + Quoted(dir / "a.lzh"), nullptr), kLhaCommandName);
}

// What a progress callback hears, and where it stops the command.
struct Listener {
    std::vector<std::pair<uint64_t, uint64_t>> heard;
    size_t stopAt = SIZE_MAX;  // answer nonzero on this call (0-based)
    // The lambda captures this, so the Listener must outlive the command. Because stopAt is
    // 0-based, stopAt = 3 answers nonzero on the fourth call, and the default SIZE_MAX never
    // stops.
    LhaProgressCallback Callback() {
        return [this](uint64_t done, uint64_t total) {
            heard.emplace_back(done, total);
            // heard.size() - 1 is the index of the call just recorded.
            return heard.size() - 1 == stopAt ? 1 : 0;
        };
    }
    // From 0 to the total, never backwards, the total never changing.
    void ExpectWholeRun(uint64_t total) const {
        // At least a start, a middle and an end report are required.
        ASSERT_GE(heard.size(), 3u);
        EXPECT_EQ(heard.front(), std::make_pair(uint64_t{0}, total));
        EXPECT_EQ(heard.back(), std::make_pair(total, total));
        for (size_t i = 1; i < heard.size(); ++i) {
            EXPECT_GE(heard[i].first, heard[i - 1].first);
            EXPECT_EQ(heard[i].second, total);
        }
    }
};

class LhaProgress : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(dir / "big.txt", big);
        WriteFileBytes(dir / "noise.bin", noise);
        WriteFileBytes(dir / "small.txt", ToBytes("small"));
    }
    int Update(const std::string& archive, Listener& l) {
        return RunUnlhaCommand("u " + Quoted(dir / archive) + " " + Quoted(dir.Path()) + " big.txt noise.bin small.txt",
                               nullptr, l.Callback());
    }
    int Extract(Listener& l) {
        return RunUnlhaCommand("e -o " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "out/"), nullptr, l.Callback());
    }

    TempFolder dir;
    // With small.txt's 5 bytes, the total reported for these files is 1500000 + 700000 + 5 =
    // 2200005.
    const Bytes big = TextBytes(1500000, 31);
    const Bytes noise = PatternBytes(700000, 32);  // stored after all: read twice, counted once
};

TEST_F(LhaProgress, UpdateAndExtractionReportFromStartToEnd) {
    Listener update;
    ASSERT_EQ(Update("a.lzh", update), kLhaOk);
    // The total counts the bytes of big.txt, noise.bin and small.txt once each.
    update.ExpectWholeRun(big.size() + noise.size() + 5);

    // Extraction counts the members' bytes as they are written.
    Listener extract;
    ASSERT_EQ(Extract(extract), kLhaOk);
    extract.ExpectWholeRun(big.size() + noise.size() + 5);
    EXPECT_EQ(ReadFileBytes(dir / "out/big.txt"), big);
}

TEST_F(LhaProgress, ACancelledUpdateLeavesNoArchiveAndKeepsAnOldOne) {
    // Stopping on the first or the fourth call must end the run with kLhaCancelled, make no
    // further calls and leave no archive.
    for (size_t stopAt : {size_t{0}, size_t{3}}) {
        Listener l;
        l.stopAt = stopAt;
        EXPECT_EQ(Update("a.lzh", l), kLhaCancelled) << stopAt;
        EXPECT_EQ(l.heard.size(), stopAt + 1) << "not asked again after the stop";
        EXPECT_FALSE(PathExists(dir / "a.lzh"));
    }
    WriteFileBytes(dir / "old.txt", ToBytes("old"));
    // A real archive exists now. A stop on the fifth call must keep its bytes and leave no
    // temporary file beside it.
    ASSERT_EQ(RunUnlhaCommand("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "old.txt"), nullptr), kLhaOk);
    const Bytes old = ReadFileBytes(dir / "a.lzh");
    Listener l;
    l.stopAt = 4;
    EXPECT_EQ(Update("a.lzh", l), kLhaCancelled);
    EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), old);
    EXPECT_EQ(ListFolder(dir.Path()),
              (std::vector<std::string>{"a.lzh", "big.txt", "noise.bin", "old.txt", "small.txt"}));
}

TEST_F(LhaProgress, ACancelledExtractionRemovesItsTemporaryFileAndKeepsWholeMembers) {
    ASSERT_EQ(
        RunUnlhaCommand("u " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path()) + " small.txt noise.bin", nullptr),
        kLhaOk);
    Listener l;
    l.stopAt = 1;  // the first report after the start: 256 KiB into noise.bin, small.txt done
    EXPECT_EQ(Extract(l), kLhaCancelled);
    // Only the finished small.txt remains; the partly written noise.bin is removed.
    EXPECT_EQ(ListFolder(dir / "out"), std::vector<std::string>{"small.txt"});
    EXPECT_EQ(ReadFileBytes(dir / "out/small.txt"), ToBytes("small"));
}

// A name someone else takes while the command writes to it is kept: the new archive fails, the
// member is skipped, and the command's own file goes in both cases.
TEST_F(LhaProgress, ANameTakenMeanwhileIsKeptAndTheCommandsFileGoes) {
    const Bytes theirs = ToBytes("theirs");
    // Makes a callback that writes "theirs" at path on its second call, as if another program took
    // the name mid-run.
    auto takeAtSecondReport = [&](const std::string& path) {
        // calls lives inside the mutable lambda, so each callback made here counts its calls on
        // its own.
        return [&theirs, path, calls = 0](uint64_t, uint64_t) mutable {
            if (++calls == 2) WriteFileBytes(path, theirs);
            return 0;
        };
    };
    const std::string update = "u " + Quoted(dir / "a.lzh") + " " + Quoted(dir.Path()) + " big.txt noise.bin small.txt";
    // The update fails with kLhaCannotWrite and must not overwrite the file now at the archive's
    // name.
    EXPECT_EQ(RunUnlhaCommand(update, nullptr, takeAtSecondReport(dir / "a.lzh")), kLhaCannotWrite);
    EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"a.lzh", "big.txt", "noise.bin", "small.txt"}));
    EXPECT_EQ(ReadFileBytes(dir / "a.lzh"), theirs);

    RemoveFile(dir / "a.lzh");
    ASSERT_EQ(RunUnlhaCommand(update, nullptr), kLhaOk);
    // out/big.txt is taken while it is being written. That member is skipped and reported as
    // kLhaMoreFresh, and the other two are extracted.
    EXPECT_EQ(RunUnlhaCommand("e " + Quoted(dir / "a.lzh") + " " + Quoted(dir / "out/"), nullptr,
                              takeAtSecondReport(dir / "out/big.txt")),
              kLhaMoreFresh);
    EXPECT_EQ(ListFolder(dir / "out"), (std::vector<std::string>{"big.txt", "noise.bin", "small.txt"}));
    EXPECT_EQ(ReadFileBytes(dir / "out/big.txt"), theirs);
}

// A small archive whose member unpacks to much more: the callback is asked all along the member,
// not only at its end, so a stop comes while it is written and takes what was written with it.
TEST_F(LhaProgress, AMemberThatUnpacksLargeIsReportedAndStoppedAsItIsWritten) {
    // 32 MiB of zeros, packed by -lh5- into a member put together by hand with its size and CRC.
    const Bytes zeros(32u << 20, 0);
    HandMember bomb;
    bomb.method = "-lh5-";
    bomb.name = "bomb.bin";
    bomb.data = CompressLh5(zeros);
    bomb.originalSize = static_cast<uint32_t>(zeros.size());
    bomb.crc = Crc16Of(zeros);
    // The stored 5-byte small.txt comes first, so the expected total is 32 MiB + 5.
    WriteFileBytes(dir / "a.lzh", ArchiveBytes({StoredMember("small.txt", ToBytes("small")), bomb}));
    ASSERT_LT(ReadFileBytes(dir / "a.lzh").size(), 256u * 1024) << "the packed member is read in one step";

    Listener whole;
    ASSERT_EQ(Extract(whole), kLhaOk);
    whole.ExpectWholeRun(zeros.size() + 5);
    // With 32 MiB to write, at least 64 reports can only come from inside the member, not just its
    // end.
    EXPECT_GE(whole.heard.size(), 64u) << "about every 256 KiB written";
    EXPECT_EQ(ReadFileBytes(dir / "out/bomb.bin"), zeros);

    RemoveFile(dir / "out/bomb.bin");
    RemoveFile(dir / "out/small.txt");
    Listener stopped;
    // Stop on the ninth call.
    stopped.stopAt = 8;
    EXPECT_EQ(Extract(stopped), kLhaCancelled);
    EXPECT_EQ(stopped.heard.size(), 9u);
    EXPECT_GT(stopped.heard.back().first, 5u) << "stopped inside bomb.bin";
    // Only small.txt is left; the partly written bomb.bin is removed with the stop.
    EXPECT_EQ(ListFolder(dir / "out"), std::vector<std::string>{"small.txt"});
}

}  // namespace
}  // namespace kagiroku::test
