// A write that fails at every point of EncryptBody, WriteContainer, DecryptContainer
// and ExtractResourceToFile: the caller gets IoError (disk full), every file that
// existed before is unchanged, and what is left is the partial file being written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FaultFiles.h"
#include "FaultInjection.h"
#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace faults {
namespace {

const std::string Password = "fault-password";

// One kind of fault over every write point of one operation.
struct Sweep {
    std::string name;
    bool partialWrite = false;
    bool noInSystemCopy = false;
};

class WriteFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = root / "in/";
        out = root / "out/";
        test::MakeFolder(in);
        test::MakeFolder(out);
        PlaceBystanders(in);
        PlaceBystanders(out);
        // Three I/O batches and a short one, so that writes fail between blocks too.
        test::WriteFile(in + "source.dat", test::PatternText(300 * 1024 + 123, 7));
    }

    // Runs `operation` with the fault at write point 1, 2, ... until it runs
    // through; `expected` is the complete file the operation writes at `target`
    // (relative to the scratch folder). Every fault must raise IoDiskFull, keep
    // the files that existed and leave at most a prefix of `expected`.
    void SweepWrites(const std::string& label, const Sweep& sweep, const std::string& target,
                     const std::function<int32_t()>& operation, const std::string& expected) {
        int lost = 0, point = 1;
        for (;; ++point) {
            const test::Snapshot before = test::TakeSnapshot(root.Path());
            int32_t code = 0;
            {
                Armed armed(Plan{out, point, sweep.partialWrite, sweep.noInSystemCopy, nullptr, nullptr, nullptr});
                try {
                    operation();
                } catch (const IoError& e) {
                    code = e.Code();
                }
                if (!Fired()) {
                    EXPECT_EQ(code, 0);
                    EXPECT_TRUE(test::ReadFile(root / target) == expected) << label;
                    std::remove((root / target).c_str());
                    break;
                }
            }
            const test::Snapshot after = test::TakeSnapshot(root.Path());
            EXPECT_EQ(code, IoDiskFull) << label << " at write point " << point;
            lost += LostOrChanged(before, after);
            const auto added = Added(before, after);
            EXPECT_TRUE(added.empty() || added == std::set<std::string>{target})
                << label << " at write point " << point << " left " << added.size() << " new files";
            if (added.count(target)) {
                const std::string& partial = after.at(target);
                EXPECT_TRUE(partial == expected.substr(0, partial.size()))
                    << label << " at write point " << point << ": the partial file is no prefix";
                std::remove((root / target).c_str());
            }
        }
        const int points = point - 1;
        EXPECT_GE(points, 3) << label;
        EXPECT_EQ(lost, 0) << label;
        ReportFault(label + " (" + sweep.name + ")", points, "IoError 101, partial " + target + " left", lost);
    }

    test::TempFolder root;
    std::string in, out;
};

const Sweep Sweeps[] = {
    {"write fails", false, false},
    {"write stores half, then fails", true, false},
    {"no in-system copy, write fails", false, true},
};

TEST_F(WriteFaultTest, EncryptBodyFailsAtEveryWritePoint) {
    const std::string body = out + "secret.~@@";
    ASSERT_GT(EncryptBody(in + "source.dat", body, Password).size, 0);
    const std::string expected = test::ReadFile(body);
    std::remove(body.c_str());
    for (const Sweep& sweep : Sweeps)
        SweepWrites(
            "EncryptBody", sweep, "out/secret.~@@", [&] { return EncryptBody(in + "source.dat", body, Password).size; },
            expected);
}

TEST_F(WriteFaultTest, WriteContainerFailsAtEveryWritePoint) {
    const std::string body = out + "secret.~@@";
    const std::string stub = out + "_#_.~@@";
    ASSERT_GT(EncryptBody(in + "source.dat", body, Password).size, 0);
    test::WriteFile(stub, "MZ" + test::PatternText(6846, 6848));
    for (const bool executable : {false, true}) {
        const std::string output = out + (executable ? "secret.exe" : "secret.&xt");
        const std::string stubPath = executable ? stub : std::string();
        ASSERT_GT(WriteContainer(stubPath, body, output, in + "source.dat", Password).size, 0);
        const std::string expected = test::ReadFile(output);
        std::remove(output.c_str());
        for (const Sweep& sweep : Sweeps)
            SweepWrites(
                executable ? "WriteContainer, executable" : "WriteContainer, plain", sweep,
                "out/" + output.substr(out.size()),
                [&] { return WriteContainer(stubPath, body, output, in + "source.dat", Password).size; }, expected);
    }
}

TEST_F(WriteFaultTest, DecryptContainerFailsAtEveryWritePoint) {
    const std::string container = out + "box.&xt";
    ASSERT_GT(EncryptBody(in + "source.dat", in + "box.~@@", Password).size, 0);
    ASSERT_GT(WriteContainer("", in + "box.~@@", container, in + "source.dat", Password).size, 0);
    for (const Sweep& sweep : Sweeps)
        SweepWrites(
            "DecryptContainer", sweep, "out/source.dat", [&] { return DecryptContainer(container, Password).size; },
            test::ReadFile(in + "source.dat"));
}

#ifdef KAGIROKU_FAULTS_STUB_IMAGE
TEST_F(WriteFaultTest, ExtractResourceToFileFailsAtEveryWritePoint) {
    const std::string stub = out + "_#_.~@@";
    ASSERT_GT(ExtractResourceToFile(stub, StubResourceName), 0);
    const std::string expected = test::ReadFile(stub);
    std::remove(stub.c_str());
    SweepWrites(
        "ExtractResourceToFile", Sweeps[0], "out/_#_.~@@",
        [&] { return ExtractResourceToFile(stub, StubResourceName); }, expected);
}
#endif

}  // namespace
}  // namespace faults
}  // namespace kagiroku
