// Faults while the LHA library's "e" extracts an archive: a write that fails at
// every point, a full disk and a read-only folder. The command fails (a result
// other than 0, so the run reports the extraction as failed); members written
// before the fault are whole, the failing member leaves nothing, no temporary
// file stays, and every file that existed (the archive too) is unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "FaultFiles.h"
#include "FaultInjection.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"

namespace kagiroku {
namespace faults {
namespace {

// Prose-like text that compresses.
std::string Text(std::size_t size) {
    static const char* const Words[] = {"kagi ", "roku ", "file ", "lock ", "key ", "\n", "archive ", "box "};
    std::string text;
    for (uint32_t seed = 5; text.size() < size;) {
        seed = seed * 1103515245u + 12345u;
        text += Words[(seed >> 16) % 8];
    }
    return text.substr(0, size);
}

class LhaFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = root / "in/";
        test::MakeFolder(in);
        members = {{"a.txt", Text(200 * 1024)}, {"b.bin", test::PatternText(150 * 1024, 9)}, {"c.txt", Text(3000)}};
        for (const auto& m : members)
            test::WriteFile(in + m.first, m.second);
        archive = in + "files.lzh";
        ASSERT_EQ(RunUnlhaCommand("u \"" + archive + "\" \"" + in + "\" a.txt b.bin c.txt", nullptr), kLhaOk);
    }

    // The output folder with its bystanders and an older c.txt that "e" must keep.
    void PrepareOutput(const std::string& folder) {
        out = folder;
        test::MakeFolder(out);
        PlaceBystanders(out);
        test::WriteFile(out + "c.txt", "an older c.txt the extraction must not replace\n");
    }

    int Extract(const std::string& switches = "") {
        return RunUnlhaCommand("e " + switches + " \"" + archive + "\" \"" + out + "\"", nullptr);
    }

    // What a failed extraction may leave: whole members only. Returns the files
    // that existed and are gone or changed.
    int CheckLeftovers(const std::string& fault, const test::Snapshot& before, const test::Snapshot& after) {
        for (const std::string& name : Added(before, after)) {
            const std::string member = name.substr(name.rfind('/') + 1);
            const auto found = members.find(member);
            EXPECT_TRUE(found != members.end()) << fault << ": left " << name;
            if (found != members.end()) {
                EXPECT_TRUE(after.at(name) == found->second) << fault << ": partial " << name;
            }
        }
        return LostOrChanged(before, after);
    }

    void RemoveAdded(const test::Snapshot& before) {
        for (const std::string& name : Added(before, test::TakeSnapshot(root.Path())))
            std::remove((root / name).c_str());
    }

    test::TempFolder root;
    std::string in, out, archive;
    std::map<std::string, std::string> members;
};

TEST_F(LhaFaultTest, ExtractionFailsAtEveryWritePoint) {
    PrepareOutput(root / "out/");
    for (const std::string switches : {"", "-o"}) {
        const std::string label = "LHA extraction" + std::string(switches.empty() ? "" : " with -o");
        int lost = 0, point = 1;
        for (;; ++point) {
            const test::Snapshot before = test::TakeSnapshot(root.Path());
            int code = 0;
            {
                Armed armed(Plan{out, point, point % 2 == 0, false, nullptr, nullptr, nullptr});
                code = Extract(switches);
                if (!Fired()) {
                    // Run through: without -o the older c.txt is kept, and the command says so.
                    EXPECT_EQ(code, switches.empty() ? kLhaMoreFresh : kLhaOk);
                    break;
                }
            }
            // Every injected fault is a full disk, and the command says so.
            EXPECT_EQ(code, kLhaDiskFull) << label << " at write point " << point;
            lost += CheckLeftovers(label + " at write point " + std::to_string(point), before,
                                   test::TakeSnapshot(root.Path()));
            RemoveAdded(before);
        }
        const int points = point - 1;
        EXPECT_GE(points, 8) << label;
        EXPECT_EQ(lost, 0) << label;
        ReportFault(label, points, "result 0x8042, whole members only, no temp file", lost);
        for (const auto& m : members)
            std::remove((out + m.first).c_str());
        test::WriteFile(out + "c.txt", "an older c.txt the extraction must not replace\n");
    }
}

// "u" writes the whole archive to a temporary file and renames it over the old one: a full disk at
// any point reports 0x8042 and leaves the old archive as it was, with no temporary file.
TEST_F(LhaFaultTest, UpdateFailsAtEveryWritePointAsAFullDisk) {
    test::WriteFile(in + "d.txt", Text(50 * 1024));
    const test::Snapshot before = test::TakeSnapshot(root.Path());
    int point = 1;
    for (;; ++point) {
        int code = 0;
        {
            Armed armed(Plan{in, point, point % 2 == 0, false, nullptr, nullptr, nullptr});
            code = RunUnlhaCommand("u \"" + archive + "\" \"" + in + "d.txt\"", nullptr);
            if (!Fired()) {
                EXPECT_EQ(code, kLhaOk);
                break;
            }
        }
        EXPECT_EQ(code, kLhaDiskFull) << "at write point " << point;
        const test::Snapshot after = test::TakeSnapshot(root.Path());
        EXPECT_EQ(LostOrChanged(before, after), 0) << "at write point " << point;
        EXPECT_TRUE(Added(before, after).empty()) << "at write point " << point;
    }
    EXPECT_GE(point - 1, 4);
    ReportFault("LHA update", point - 1, "result 0x8042, old archive kept, no temp file", 0);
}

TEST_F(LhaFaultTest, FullDiskAndReadOnlyFolder) {
    SmallDisk disk(root / "disk/", 256 * 1024);
    if (!disk.Ok()) GTEST_SKIP() << "no small file system to fill: " << disk.Why();
    PrepareOutput(root / "disk/");
    test::Snapshot before = test::TakeSnapshot(root.Path());
    // a.txt fills most of the disk; b.bin, stated larger than what is left, is not begun.
    std::vector<MemberNote> notes;
    int code = RunUnlhaCommand("e \"" + archive + "\" \"" + out + "\"", nullptr, {}, &notes);
    int lost = CheckLeftovers("LHA extraction onto a full disk", before, test::TakeSnapshot(root.Path()));
    EXPECT_EQ(code, kLhaNoRoom) << std::hex << code;
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].code, kLhaNoRoom);
    EXPECT_EQ(notes[0].name, "b.bin");
    EXPECT_EQ(lost, 0);
    ReportFault("full disk: LHA extraction", 0, "result 0x" + ToHex(code) + ", whole members only", lost);
    RemoveAdded(before);

    ASSERT_TRUE(disk.RemountReadOnly());
    before = test::TakeSnapshot(root.Path());
    code = Extract();
    const test::Snapshot after = test::TakeSnapshot(root.Path());
    EXPECT_EQ(code, kLhaCannotWrite) << std::hex << code;
    EXPECT_TRUE(Added(before, after).empty());
    lost = LostOrChanged(before, after);
    EXPECT_EQ(lost, 0);
    ReportFault("read-only folder: LHA extraction", 0, "result 0x" + ToHex(code) + ", nothing written", lost);
}

// A member that unpacks to more than the disk holds is refused by its stated size before a byte of
// it is written, and named; the members that fit are extracted.
TEST_F(LhaFaultTest, AMemberLargerThanTheFreeSpaceIsNotBegun) {
    test::WriteFile(in + "bomb.bin", std::string(16 << 20, '\0'));
    const std::string bomb = in + "bomb.lzh";
    ASSERT_EQ(RunUnlhaCommand("u \"" + bomb + "\" \"" + in + "\" bomb.bin c.txt", nullptr), kLhaOk);
    ASSERT_LT(test::ReadFile(bomb).size(), 64u * 1024);
    SmallDisk disk(root / "disk/", 1024 * 1024);
    if (!disk.Ok()) GTEST_SKIP() << "no small file system: " << disk.Why();
    out = root / "disk/";

    int creates = 0;
    Plan plan;
    plan.folder = out;
    plan.beforeCreate = [&](const std::string&) { ++creates; };
    std::vector<MemberNote> notes;
    int code = 0;
    {
        Armed armed(plan);
        code = RunUnlhaCommand("e \"" + bomb + "\" \"" + out + "\"", nullptr, {}, &notes);
    }
    EXPECT_EQ(code, kLhaNoRoom) << std::hex << code;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, kLhaNoRoom);
    EXPECT_EQ(notes[0].name, "bomb.bin");
    EXPECT_EQ(creates, 1) << "a temporary file for c.txt only";
    EXPECT_EQ(test::TakeSnapshot(out), (test::Snapshot{{"c.txt", members["c.txt"]}}));
    ReportFault("member larger than the free space", 0, "result 0x" + ToHex(code) + ", member named, not begun", 0);
}

}  // namespace
}  // namespace faults
}  // namespace kagiroku
