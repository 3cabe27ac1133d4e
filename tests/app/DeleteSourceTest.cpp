// Delete source against another program (the source appended to or replaced
// while it is read), through the system's own calls on each platform.
#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <functional>
#include <string>

#include "Extracted.h"
#include "app/RunSteps.h"
#include "engine/files/FilePlatform.h"
#include "tests/support/TestSupport.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kagiroku::test {
namespace {

TEST(DeleteSource, KeepsASourceThatChangedWhileItWasRead) {
    struct Case {
        const char* what;
        std::function<void(const std::string& source)> meanwhile;
        SourceKept kept;
    };
    const Case cases[] = {
        {"untouched", [](const std::string&) {}, SourceKept::No},
        {"appended to",
         [](const std::string& source) { std::ofstream(source, std::ios::binary | std::ios::app) << "more"; },
         SourceKept::Changed},
        // Moved aside and another file put in its place (Windows refuses to
        // rename over a file that is open).
        {"replaced",
         [](const std::string& source) {
             ASSERT_EQ(std::rename(source.c_str(), (source + ".old").c_str()), 0);
             WriteFile(source, "another file");
         },
         SourceKept::Replaced},
    };
    TempFolder dir("delete-source");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = dir / "s.dat";
        const std::string output = dir / "s.&at";
        WriteFile(source, PatternText(300 * 1024 + 5, 7));
        RemoveFile(output);
        RemoveFile(source + ".old");
        EncryptOptions options;
        options.format = 2;
        options.kdfCost = 10;
        options.deleteSource = true;
        bool done = false;
        // The first report comes while the source is being read.
        const Outcome result =
            RunEncryption(source, output, "delete-me", options, nullptr, [&](RunStage, int64_t, int64_t) {
                if (!done) c.meanwhile(source);
                done = true;
            });
        EXPECT_EQ(result.status, Status::Success);
        EXPECT_EQ(result.sourceKept, c.kept);
        EXPECT_EQ(PathExists(source), c.kept != SourceKept::No);
        EXPECT_TRUE(PathExists(output));
    }
}

// Compress first with the source swapped once the run has opened it, at the library's first
// report, before it reads a byte (Linux: for a link to another file; Windows: for another file):
// the archive holds the file opened, and what was put at the name is neither read nor deleted.
TEST(DeleteSource, CompressFirstReadsTheSourceOpenedNotTheFileAtItsName) {
    TempFolder dir("compress-swap");
    const std::string source = dir / "s.dat";
    const std::string output = dir / "s.&at";
    const std::string opened = PatternText(300 * 1024 + 5, 9);
    WriteFile(source, opened);
    EncryptOptions options;
    options.format = 2;
    options.kdfCost = 10;
    options.deleteSource = true;
    options.compressFirst = true;
    bool swapped = false;
    const Outcome result =
        RunEncryption(source, output, "delete-me", options, nullptr, [&](RunStage stage, int64_t, int64_t) {
            if (stage != RunStage::Compressing || swapped) return;
            swapped = true;
            ASSERT_EQ(std::rename(source.c_str(), (dir / "aside.dat").c_str()), 0);
#ifdef _WIN32
            WriteFile(source, "another file");
#else
            WriteFile(dir / "other.dat", "another file");
            ASSERT_EQ(::symlink((dir / "other.dat").c_str(), source.c_str()), 0);
#endif
        });
    ASSERT_TRUE(swapped);
    EXPECT_EQ(result.status, Status::Success);
    EXPECT_EQ(result.sourceKept, SourceKept::Replaced);
    EXPECT_EQ(ReadFile(source), "another file");
    EXPECT_TRUE(Extracted(output, "delete-me", dir / "out", "s.dat") == opened)
        << "the archive holds another file than the one opened";
}

}  // namespace
}  // namespace kagiroku::test
