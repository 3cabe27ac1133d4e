// Delete source against another program (the source appended to or replaced
// while it is read), through the system's own calls on each platform.
#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <functional>
#include <string>

#include "app/RunSteps.h"
#include "engine/files/FilePlatform.h"
#include "tests/support/TestSupport.h"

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

}  // namespace
}  // namespace kagiroku::test
