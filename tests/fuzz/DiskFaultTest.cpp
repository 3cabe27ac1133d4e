// A real full disk and a read-only output folder: a small tmpfs mounted in a
// mount namespace of the test's own. The error reaches the caller as IoError,
// every file that existed is unchanged, and only the partial output is left.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FaultFiles.h"
#include "engine/format1/Container.h"
#include "engine/core/IoError.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace faults {
namespace {

const std::string Password = "disk-password";
constexpr std::size_t DiskSize = 256 * 1024;

class DiskFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = root / "in/";
        disk = root / "disk/";
        test::MakeFolder(in);
        PlaceBystanders(in);
        test::WriteFile(in + "large.dat", test::PatternText(1024 * 1024 + 5, 11));
        test::WriteFile(in + "small.dat", test::PatternText(200 * 1024, 12));
        small_.reset(new SmallDisk(disk, DiskSize));
        if (!small_->Ok()) GTEST_SKIP() << "no small file system to fill: " << small_->Why();
        PlaceBystanders(disk);
    }

    // Runs the operation; checks the error, that nothing that existed changed,
    // and that the only new file is `left` (when given) holding a prefix of `whole`.
    void Expect(const std::string& fault, int32_t expectedCode, const std::function<void()>& operation,
                const std::string& left, const std::string& whole) {
        const test::Snapshot before = test::TakeSnapshot(root.Path());
        int32_t code = 0;
        try {
            operation();
        } catch (const IoError& e) {
            code = e.Code();
        }
        const test::Snapshot after = test::TakeSnapshot(root.Path());
        EXPECT_EQ(code, expectedCode) << fault;
        const int lost = LostOrChanged(before, after);
        EXPECT_EQ(lost, 0) << fault;
        const auto added = Added(before, after);
        if (left.empty()) {
            EXPECT_TRUE(added.empty()) << fault;
        } else {
            ASSERT_EQ(added, std::set<std::string>{left}) << fault;
            const std::string& partial = after.at(left);
            EXPECT_LT(partial.size(), whole.size()) << fault;
            EXPECT_TRUE(partial == whole.substr(0, partial.size())) << fault << ": the partial file is no prefix";
        }
        ReportFault(
            fault, 0,
            "IoError " + std::to_string(code) + (left.empty() ? ", nothing written" : ", partial " + left + " left"),
            lost);
    }

    // The container and body temp of small.dat, made outside the small disk.
    std::string MakeContainer(const std::string& output) {
        EXPECT_GT(EncryptBody(in + "small.dat", in + "small.~@@", Password).size, 0);
        EXPECT_GT(WriteContainer("", in + "small.~@@", output, in + "small.dat", Password).size, 0);
        return test::ReadFile(output);
    }

    test::TempFolder root;
    std::string in, disk;
    std::unique_ptr<SmallDisk> small_;
};

TEST_F(DiskFaultTest, FullDisk) {
    // The body of a 1 MiB file does not fit.
    EncryptBody(in + "large.dat", in + "large.~@@", Password);
    const std::string body = test::ReadFile(in + "large.~@@");
    Expect(
        "full disk: EncryptBody", IoDiskFull, [&] { EncryptBody(in + "large.dat", disk + "large.~@@", Password); },
        "disk/large.~@@", body);
    std::remove((disk + "large.~@@").c_str());

    // Nor does the container.
    WriteContainer("", in + "large.~@@", in + "large.&xt", in + "large.dat", Password);
    Expect(
        "full disk: WriteContainer", IoDiskFull,
        [&] { WriteContainer("", in + "large.~@@", disk + "large.&xt", in + "large.dat", Password); }, "disk/large.&xt",
        test::ReadFile(in + "large.&xt"));
    std::remove((disk + "large.&xt").c_str());

    // A 200 KiB container fits, but its restored file does not.
    MakeContainer(disk + "small.&xt");
    Expect(
        "full disk: DecryptContainer", IoDiskFull, [&] { DecryptContainer(disk + "small.&xt", Password); }, "", "");
    // The one-pass writer on a full disk: nothing left either.
    Expect(
        "full disk: EncryptContainer", IoDiskFull,
        [&] { EncryptContainer(in + "large.dat", disk + "large.&xt", Password, false, true); }, "", "");
}

TEST_F(DiskFaultTest, ReadOnlyFolder) {
    const std::string container = MakeContainer(in + "small.&xt");
    // A container already on the disk, to decrypt in place.
    test::WriteFile(disk + "small.&xt", container);
    ASSERT_TRUE(small_->RemountReadOnly());
    Expect(
        "read-only folder: EncryptBody", IoAccessDenied,
        [&] { EncryptBody(in + "small.dat", disk + "small.~@@", Password); }, "", "");
    Expect(
        "read-only folder: WriteContainer", IoAccessDenied,
        [&] { WriteContainer("", in + "small.~@@", disk + "new.&xt", in + "small.dat", Password); }, "", "");
    Expect(
        "read-only folder: DecryptContainer", IoAccessDenied, [&] { DecryptContainer(disk + "small.&xt", Password); },
        "", "");
}

}  // namespace
}  // namespace faults
}  // namespace kagiroku
