// Inputs that vanish or shrink while a run reads them (another program deleting
// or truncating the file). Removing an open file on Linux leaves the open
// descriptor readable, so the run completes; a file that shrinks gives a
// container or restored file of what was there to read, or, for a container
// whose body is cut short, IoError (read beyond the end) and a partial output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "FaultFiles.h"
#include "FaultInjection.h"
#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace faults {
namespace {

const std::string Password = "vanishing";
constexpr std::size_t SourceSize = 300 * 1024 + 77;
constexpr off_t ShrunkSize = 200 * 1024 + 5;
constexpr off_t BlockCut = 20 * BlockSize;

class VanishingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlaceBystanders(root.Path());
        original = test::PatternText(SourceSize, 21);
        test::WriteFile(source, original);
    }

    // Before the second read of `path`: cut it to `size`, or remove it (size < 0).
    Plan At2ndRead(const std::string& path, off_t size) {
        Plan plan;
        plan.folder = root.Path();
        plan.beforeRead = [path, size](const std::string& read, int number) {
            if (read != path || number != 2) return;
            if (size < 0)
                unlink(path.c_str());
            else
                ASSERT_EQ(truncate(path.c_str(), size), 0);
        };
        return plan;
    }

    // Encrypts the source to box.&xt and restores it into `restoreFolder`; the restored bytes.
    std::string RoundTrip(const Plan& duringEncryption) {
        int32_t bodySize = 0;
        {
            Armed armed(duringEncryption);
            bodySize = EncryptBody(source, root / "box.~@@", Password).size;
        }
        EXPECT_GT(WriteContainer("", root / "box.~@@", root / "box.&xt", source, Password).size, 0);
        // The restored file takes the source's name; what is left of the source steps aside.
        if (test::PathExists(source)) std::rename(source.c_str(), (root / "source.dat.keep").c_str());
        const EngineResult restored = DecryptContainer(root / "box.&xt", Password);
        EXPECT_EQ(restored.size, bodySize);
        return test::ReadFile(restored.outputPath);
    }

    // box.&xt from the source, which then steps aside for the file the container restores.
    void MakeContainer() {
        ASSERT_GT(EncryptBody(source, root / "box.~@@", Password).size, 0);
        ASSERT_GT(WriteContainer("", root / "box.~@@", root / "box.&xt", source, Password).size, 0);
        std::rename(source.c_str(), (root / "source.dat.keep").c_str());
    }

    // Files other than the ones the run itself reads or writes.
    int BystandersLost(const test::Snapshot& before) {
        test::Snapshot after = test::TakeSnapshot(root.Path());
        test::Snapshot bystanders;
        for (const auto& entry : before)
            if (entry.first != "source.dat") bystanders.insert(entry);
        return LostOrChanged(bystanders, after);
    }

    test::TempFolder root;
    std::string source = root / "source.dat";
    std::string original;
};

TEST_F(VanishingFileTest, SourceRemovedWhileEnciphered) {
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    EXPECT_TRUE(RoundTrip(At2ndRead(source, -1)) == original);
    const int lost = BystandersLost(before);
    EXPECT_EQ(lost, 0);
    ReportFault("source removed while EncryptBody reads it", 0, "run completes from the open file", lost);
}

TEST_F(VanishingFileTest, SourceShrinksWhileEnciphered) {
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    // The container holds exactly what the source held when it was read.
    EXPECT_TRUE(RoundTrip(At2ndRead(source, ShrunkSize)) == original.substr(0, ShrunkSize));
    const int lost = BystandersLost(before);
    EXPECT_EQ(lost, 0);
    ReportFault("source shrinks while EncryptBody reads it", 0, "container of the bytes read", lost);
}

TEST_F(VanishingFileTest, SourceGoneBeforeTheRun) {
    std::remove(source.c_str());
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    EXPECT_EQ(test::IoCodeOf([&] { EncryptBody(source, root / "box.~@@", Password); }), IoFileNotFound);
    const int lost = LostOrChanged(before, test::TakeSnapshot(root.Path()));
    EXPECT_TRUE(Added(before, test::TakeSnapshot(root.Path())).empty());
    EXPECT_EQ(lost, 0);
    ReportFault("source missing at EncryptBody", 0, "IoError 2, nothing written", lost);
}

TEST_F(VanishingFileTest, BodyTempGoneBeforeTheContainerIsWritten) {
    ASSERT_GT(EncryptBody(source, root / "box.~@@", Password).size, 0);
    std::remove((root / "box.~@@").c_str());
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    EXPECT_EQ(test::IoCodeOf([&] { WriteContainer("", root / "box.~@@", root / "box.&xt", source, Password); }),
              IoFileNotFound);
    const test::Snapshot after = test::TakeSnapshot(root.Path());
    EXPECT_TRUE(Added(before, after).empty());
    const int lost = LostOrChanged(before, after);
    EXPECT_EQ(lost, 0);
    ReportFault("body temp missing at WriteContainer", 0, "IoError 2, no container created", lost);
}

TEST_F(VanishingFileTest, BodyTempShrinksWhileTheContainerIsWritten) {
    ASSERT_GT(EncryptBody(source, root / "box.~@@", Password).size, 0);
    const std::string body = test::ReadFile(root / "box.~@@");
    {
        // Read through read() in batches, so that the cut falls inside the copy;
        // at a block's end, so that the container stays whole.
        Plan plan = At2ndRead(root / "box.~@@", BlockCut);
        plan.noInSystemCopy = true;
        Armed armed(plan);
        EXPECT_GT(WriteContainer("", root / "box.~@@", root / "box.&xt", source, Password).size, 0);
    }
    std::rename(source.c_str(), (root / "source.dat.keep").c_str());
    // The container is whole: its trailer follows the body it got.
    const EngineResult restored = DecryptContainer(root / "box.&xt", Password);
    EXPECT_EQ(restored.size, BlockCut);
    EXPECT_TRUE(test::ReadFile(restored.outputPath) == original.substr(0, BlockCut));
    ReportFault("body temp shrinks while WriteContainer copies it", 0, "container of the bytes read", 0);
}

TEST_F(VanishingFileTest, ContainerRemovedWhileRestored) {
    MakeContainer();
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    EngineResult restored;
    {
        Armed armed(At2ndRead(root / "box.&xt", -1));
        restored = DecryptContainer(root / "box.&xt", Password);
        EXPECT_EQ(restored.size, static_cast<int64_t>(SourceSize));
    }
    EXPECT_TRUE(test::ReadFile(restored.outputPath) == original);
    test::Snapshot bystanders = before;
    bystanders.erase("box.&xt");
    const int lost = LostOrChanged(bystanders, test::TakeSnapshot(root.Path()));
    EXPECT_EQ(lost, 0);
    ReportFault("container removed while DecryptContainer reads it", 0, "restore completes from the open file", lost);
}

TEST_F(VanishingFileTest, ContainerShrinksWhileRestored) {
    MakeContainer();
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    int32_t code = 0;
    {
        Armed armed(At2ndRead(root / "box.&xt", ShrunkSize));
        code = test::IoCodeOf([&] { DecryptContainer(root / "box.&xt", Password); });
    }
    // The body ends before the size the header gave: an error, not a short file
    // reported as restored, and the partial file does not stay.
    EXPECT_EQ(code, IoReadBeyondEnd);
    const test::Snapshot after = test::TakeSnapshot(root.Path());
    EXPECT_TRUE(Added(before, after).empty());
    test::Snapshot bystanders = before;
    bystanders.erase("box.&xt");
    const int lost = LostOrChanged(bystanders, after);
    EXPECT_EQ(lost, 0);
    ReportFault("container shrinks while DecryptContainer reads it", 0, "IoError 100, nothing left", lost);
}

}  // namespace
}  // namespace faults
}  // namespace kagiroku
