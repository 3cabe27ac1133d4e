// A write that fails at every point of the one-pass container writer and of
// the restore: the caller gets IoError (disk full), the output name holds
// what it held before (nothing, or the old file byte for byte), and no
// temporary file is left.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FaultFiles.h"
#include "FaultInjection.h"
#include "engine/format1/Container.h"
#include "engine/core/IoError.h"

namespace kagiroku {
namespace faults {
namespace {

const std::string Password = "fault-password";
const std::string OldBytes = "the file that was here before";

class OnePassFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = root / "in/";
        out = root / "out/";
        test::MakeFolder(in);
        test::MakeFolder(out);
        PlaceBystanders(out);
        test::WriteFile(in + "source.dat", test::PatternText(300 * 1024 + 123, 7));
    }

    // Runs `operation` with the fault at write point 1, 2, ... until it runs
    // through and leaves `expected` at target (relative to the scratch folder).
    // With an old file at target, every failed run must leave it as it was.
    void SweepWrites(const std::string& label, bool oldFile, bool partialWrite, const std::string& target,
                     const std::function<int64_t()>& operation, const std::string& expected) {
        int point = 1;
        for (;; ++point) {
            if (oldFile) test::WriteFile(root / target, OldBytes);
            const test::Snapshot before = test::TakeSnapshot(root.Path());
            int32_t code = 0;
            {
                Armed armed(Plan{out, point, partialWrite, false, nullptr, nullptr, nullptr});
                try {
                    operation();
                } catch (const IoError& e) {
                    code = e.Code();
                }
                if (!Fired()) {
                    EXPECT_EQ(code, 0) << label;
                    EXPECT_TRUE(test::ReadFile(root / target) == expected) << label;
                    std::remove((root / target).c_str());
                    break;
                }
            }
            const test::Snapshot after = test::TakeSnapshot(root.Path());
            EXPECT_EQ(code, IoDiskFull) << label << " at write point " << point;
            EXPECT_EQ(LostOrChanged(before, after), 0) << label << " at write point " << point;
            EXPECT_TRUE(Added(before, after).empty()) << label << " at write point " << point << " left a file";
            std::remove((root / target).c_str());
        }
        EXPECT_GE(point - 1, 3) << label;
        ReportFault(label, point - 1, "IoError 101, output name as before, no file left", 0);
    }

    test::TempFolder root;
    std::string in, out;
};

TEST_F(OnePassFaultTest, EncryptContainerLeavesTheOutputNameAsItWas) {
    for (const bool executable : {false, true}) {
#ifndef KAGIROKU_FAULTS_STUB_IMAGE
        if (executable) continue;
#endif
        const std::string name = executable ? "secret.exe" : "secret.&xt";
        const std::string output = out + name;
        ASSERT_GT(EncryptContainer(in + "source.dat", output, Password, executable, false).size, 0);
        const std::string expected = test::ReadFile(output);
        std::remove(output.c_str());
        for (const bool oldFile : {false, true})
            for (const bool partial : {false, true})
                SweepWrites(
                    std::string("EncryptContainer ") + (executable ? "exe" : "plain") + (oldFile ? ", replacing" : "") +
                        (partial ? ", half writes" : ""),
                    oldFile, partial, "out/" + name,
                    [&] { return EncryptContainer(in + "source.dat", output, Password, executable, true).size; },
                    expected);
    }
}

TEST_F(OnePassFaultTest, DecryptContainerLeavesTheRestoredNameAsItWas) {
    const std::string container = in + "box.&xt";
    ASSERT_GT(EncryptContainer(in + "source.dat", container, Password, false, false).size, 0);
    // The container lies in the watched folder, so that the restore writes there.
    const std::string moved = out + "box.&xt";
    test::WriteFile(moved, test::ReadFile(container));
    for (const bool oldFile : {false, true})
        SweepWrites(
            std::string("DecryptContainer") + (oldFile ? ", replacing" : ""), oldFile, false, "out/source.dat",
            [&] { return DecryptContainer(moved, Password).size; }, test::ReadFile(in + "source.dat"));
}

}  // namespace
}  // namespace faults
}  // namespace kagiroku
