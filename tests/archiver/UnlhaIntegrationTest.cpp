// The archive operations against our real LHA library, found beside the program as the product finds it.
#include "archiver/Archiver.h"
#include "engine/WideText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace kagiroku {
namespace {

#ifdef _WIN32
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

// Names are UTF-8, as the program's are; the binding hands them to the
// library's ANSI line on Windows (Shift-JIS under the tests' code page).
const std::string kJapanese = "日本 語";

bool MakeFolder(const std::string& path) {
#ifdef _WIN32
  return _wmkdir(Wide(path).c_str()) == 0;
#else
  return mkdir(path.c_str(), 0700) == 0;
#endif
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
#ifdef _WIN32
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = OpenFile(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::string ReadFile(const std::string& path) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// The names in a folder (UTF-8), sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do names.push_back(NarrowZ(found.cFileName));
    while (FindNextFileW(h, &found));
    FindClose(h);
  }
#else
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
  }
#endif
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n == "." || n == ".."; }),
              names.end());
  std::sort(names.begin(), names.end());
  return names;
}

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
    namespace fs = std::filesystem;
    // Test cases may run side by side, each in its own process.
    const std::string unique = testing::UnitTest::GetInstance()->current_test_info()->name() +
                               std::string("-") + std::to_string(std::random_device()());
    base_ = fs::temp_directory_path() / ("kagiroku-archiver-" + unique);
    fs::create_directories(base_);
    folder_ = base_.u8string() + kSeparator + kJapanese;
    ASSERT_TRUE(MakeFolder(folder_));
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  std::string In(const std::string& name) const { return folder_ + kSeparator + name; }

  std::filesystem::path base_;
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
  ASSERT_TRUE(WriteFile(source, text));

  ASSERT_TRUE(LhaCommand(nullptr, "u", archive, source));
  const std::string packed = ReadFile(archive);
  EXPECT_LT(packed.size(), text.size() / 2);

  const std::string out = In("out " + kJapanese);
  ASSERT_TRUE(MakeFolder(out));
  ASSERT_TRUE(LhaCommand(nullptr, "e", archive, out + kSeparator));
  const std::string extracted = out + kSeparator + "a b " + kJapanese + ".txt";
  EXPECT_TRUE(ReadFile(extracted) == text);

  // Without a window an existing file is kept, and the command reports it.
  ASSERT_TRUE(WriteFile(extracted, "changed"));
  EXPECT_FALSE(LhaCommand(nullptr, "e", archive, out + kSeparator));
  EXPECT_EQ(ReadFile(extracted), "changed");
  EXPECT_TRUE(LhaCommand(nullptr, "e -o", archive, out + kSeparator));
  EXPECT_TRUE(ReadFile(extracted) == text);
}

// What the real library reports, as the run steps pass it on to the window and the command line.
TEST_F(UnlhaIntegration, OutcomesOfTheRealLibrary) {
  const std::string source = In("a.txt");
  const std::string archive = In("a.lzh");
  ASSERT_TRUE(WriteFile(source, "text"));
  ASSERT_EQ(LhaRunCommand(nullptr, "u", archive, source).outcome, LhaOutcome::Succeeded);
  // Extracted beside itself, the archive's member a.txt meets the source.
  EXPECT_EQ(LhaRunCommand(nullptr, "e", archive, folder_ + kSeparator).outcome, LhaOutcome::KeptExisting);

  // An archive whose only member is named like the archive itself.
  const std::string self = In("self.lzh");
  const std::string member = In("x") + kSeparator;
  ASSERT_TRUE(MakeFolder(In("x")));
  ASSERT_TRUE(WriteFile(member + "self.lzh", "member"));
  ASSERT_EQ(LhaRunCommand(nullptr, "u", self, member + "self.lzh").outcome, LhaOutcome::Succeeded);
  const LhaCommandResult same = LhaRunCommand(nullptr, "e -o", self, folder_ + kSeparator);
  EXPECT_EQ(same.outcome, LhaOutcome::SkippedUnsafe);
  EXPECT_EQ(same.code, 0x8041);
  EXPECT_NE(ReadFile(self), "member");

  ASSERT_TRUE(WriteFile(In("plain.lzh"), "this is no archive"));
  EXPECT_EQ(LhaRunCommand(nullptr, "e", In("plain.lzh"), folder_ + kSeparator).outcome, LhaOutcome::Damaged);
  EXPECT_EQ(LhaRunCommand(nullptr, "u", In("b.lzh"), In("missing.txt")).outcome, LhaOutcome::Failed);
  EXPECT_EQ(LhaRunCommand(nullptr, "u", In("no folder") + kSeparator + "b.lzh", source).outcome,
            LhaOutcome::CannotWrite);
}

TEST_F(UnlhaIntegration, ProgressIsHeardAndAnExceptionFromItStopsTheCommand) {
  const std::string source = In("long.txt");
  std::string text;
  for (int i = 0; i < 8; ++i) text += SampleText();
  ASSERT_TRUE(WriteFile(source, text));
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
  EXPECT_EQ(ReadFile(other), "<missing>");
  // Nothing of it is left in the folder, and the library was freed: the next command runs.
  EXPECT_EQ(NamesIn(folder_), (std::vector<std::string>{"long.lzh", "long.txt"}));
  EXPECT_TRUE(LhaCommand(nullptr, "e -o", archive, In("")));
}

TEST_F(UnlhaIntegration, AFailingCommandGivesFalse) {
  const std::string notArchive = In("plain.lzh");
  ASSERT_TRUE(WriteFile(notArchive, "this is no archive"));
  EXPECT_FALSE(LhaCommand(nullptr, "e", notArchive, folder_ + kSeparator));
  EXPECT_FALSE(LhaCommand(nullptr, "u", In("x.lzh"), In("no such file.txt")));
}

}  // namespace
}  // namespace kagiroku
