// Something planted at the very name the LHA library or the settings store picks for a temporary
// file, just before it creates it: a link to a file outside, a link to a missing file, a FIFO or
// a plain file. Names are taken only where unnamed files are refused, so the tests take that form.
// The create is exclusive, so the name is passed over for a fresh one: the command succeeds, the planted thing stays as
// it was, nothing outside changes, and every file made is the owner's only (0600) under umask 022.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

#include "FaultFiles.h"
#include "FaultInjection.h"
#include "tests/lha/PlantedThings.h"
#include "engine/core/IoError.h"
#include "engine/files/NewFile.h"
#include "engine/files/PendingFile.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/TemporaryFile.h"
#include "settings/SettingsStore.h"

namespace kagiroku {
namespace faults {
namespace {

using planted::Describe;
using planted::kAll;
using planted::ModeOf;
using planted::Planted;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class PlantedTemporary : public ::testing::Test {
protected:
    void SetUp() override {
        previousMask_ = umask(022);
        testing::RefuseUnnamedFiles(true);
        testing::RefuseUnnamedTemporaryFiles(true);
        work = root / "work/";
        test::MakeFolder(work);
        test::MakeFolder(root / "outside/");
        test::WriteFile(Precious(), "precious");
    }
    void TearDown() override {
        testing::RefuseUnnamedFiles(false);
        testing::RefuseUnnamedTemporaryFiles(false);
        umask(previousMask_);
    }

    std::string Precious() const { return root / "outside/precious.txt"; }
    std::string Missing() const { return root / "outside/missing.txt"; }

    // Runs `operation` with `p` planted at the first temporary name it creates (a name whose
    // file part `isTemporary` accepts), and checks what the test promises. Returns the planted name.
    std::string RunPlanted(Planted p, const std::function<bool(const std::string&)>& isTemporary,
                           const std::function<void()>& operation) {
        std::string planted;
        Plan plan;
        plan.folder = work;
        plan.beforeCreate = [&](const std::string& path) {
            if (!planted.empty() || !isTemporary(BaseName(path))) return;
            planted = path;
            EXPECT_TRUE(planted::Plant(p, path, Precious(), Missing())) << Describe(p) << " at " << path;
        };
        {
            Armed armed(plan);
            operation();
        }
        const std::string what = Describe(p);
        EXPECT_FALSE(planted.empty()) << what << ": no temporary name was seen";
        if (planted.empty()) return planted;
        switch (p) {
        case Planted::Link:
        case Planted::DanglingLink: {
            char target[4096] = {};
            EXPECT_GT(readlink(planted.c_str(), target, sizeof target - 1), 0) << what;
            EXPECT_EQ(std::string(target), p == Planted::Link ? Precious() : Missing()) << what;
            break;
        }
        case Planted::Fifo: EXPECT_TRUE(S_ISFIFO(ModeOf(planted))) << what; break;
        case Planted::PlainFile: EXPECT_EQ(test::ReadFile(planted), "planted") << what; break;
        }
        EXPECT_EQ(test::ReadFile(Precious()), "precious") << what;
        EXPECT_FALSE(test::PathExists(Missing())) << what;
        return planted;
    }

    void ExpectOwnerOnly(const std::string& path, const std::string& what) {
        EXPECT_TRUE(S_ISREG(ModeOf(path))) << what << ": " << path;
        EXPECT_EQ(ModeOf(path) & 07777, 0600u) << what << ": " << path;
    }

    test::TempFolder root;
    std::string work;

private:
    mode_t previousMask_ = 0;
};

bool IsLhaTemporary(const std::string& name) { return name.compare(0, 3, "~lh") == 0; }

TEST_F(PlantedTemporary, LhaUpdateAndExtractionPassOverATakenTemporaryName) {
    test::WriteFile(work + "a.txt", test::PatternText(5000, 1));
    test::WriteFile(work + "b.txt", "second member");
    const std::string archive = work + "a.lzh";
    const std::string out = work + "out/";
    for (Planted p : kAll) {
        const std::string what = Describe(p);
        int code = -1;
        // A new archive, then an update of it: both written through a temporary beside it.
        std::string planted = RunPlanted(
            p, IsLhaTemporary, [&] { code = RunUnlhaCommand("u \"" + archive + "\" \"" + work + "a.txt\"", nullptr); });
        EXPECT_EQ(code, kLhaOk) << what;
        ExpectOwnerOnly(archive, what);
        unlink(planted.c_str());
        planted = RunPlanted(p, IsLhaTemporary,
                             [&] { code = RunUnlhaCommand("u \"" + archive + "\" \"" + work + "b.txt\"", nullptr); });
        EXPECT_EQ(code, kLhaOk) << what;
        unlink(planted.c_str());

        test::MakeFolder(out);
        planted = RunPlanted(p, IsLhaTemporary,
                             [&] { code = RunUnlhaCommand("e \"" + archive + "\" \"" + out + "\"", nullptr); });
        EXPECT_EQ(code, kLhaOk) << what;
        EXPECT_EQ(test::ReadFile(out + "a.txt"), test::PatternText(5000, 1)) << what;
        EXPECT_EQ(test::ReadFile(out + "b.txt"), "second member") << what;
        ExpectOwnerOnly(out + "a.txt", what);
        ExpectOwnerOnly(out + "b.txt", what);
        unlink(planted.c_str());
        unlink((out + "a.txt").c_str());
        unlink((out + "b.txt").c_str());
        unlink(archive.c_str());
        // Nothing of the library's own is left behind.
        EXPECT_EQ(Added(test::Snapshot{}, test::TakeSnapshot(work)), (std::set<std::string>{"a.txt", "b.txt"})) << what;
    }
}

TEST_F(PlantedTemporary, SettingsWritePassesOverATakenTemporaryName) {
    const std::string ini = work + "KagiRoku.INI";
    for (Planted p : kAll) {
        const std::string what = Describe(p);
        const std::string planted = RunPlanted(
            p, [](const std::string& name) { return name.compare(0, 9, "KagiRoku~") == 0; },
            [&] { WriteSettingText(ini, "KagiRoku", "XYWH", "1,2,3,4"); });
        EXPECT_EQ(ReadSettingText(ini, "KagiRoku", "XYWH", ""), "1,2,3,4") << what;
        ExpectOwnerOnly(ini, what);
        unlink(planted.c_str());
        unlink(ini.c_str());
    }
}

// Someone who takes every temporary name as it is made (the names cannot be guessed beforehand):
// the library and the pending file give up after their tries and say so, naming no file that
// never existed; what was planted stays, and nothing else is written.
TEST_F(PlantedTemporary, EveryNameTakenIsReportedAsSuch) {
    test::WriteFile(work + "a.txt", "member");
    const std::string archive = work + "a.lzh";
    ASSERT_EQ(RunUnlhaCommand("u \"" + archive + "\" \"" + work + "a.txt\"", nullptr), kLhaOk);
    const std::string out = work + "out/";
    test::MakeFolder(out);

    std::set<std::string> taken;
    Plan plan;
    plan.folder = work;
    plan.beforeCreate = [&](const std::string& path) {
        test::WriteFile(path, "taken");
        taken.insert(path);
    };
    int code = 0;
    int32_t ioCode = 0;
    std::string named = "(none)";
    {
        Armed armed(plan);
        code = RunUnlhaCommand("e \"" + archive + "\" \"" + out + "\"", nullptr);
        try {
            PendingFile pending(work + "c.&xt");
        } catch (const IoError& error) {
            ioCode = error.Code();
            named = error.Path();
        }
    }
    EXPECT_EQ(code, kLhaNamesTaken) << std::hex << code;
    EXPECT_EQ(ioCode, IoNamesTaken);
    EXPECT_EQ(named, work);
    EXPECT_EQ(taken.size(), 200u) << "a hundred fresh names each";
    for (const std::string& path : taken)
        EXPECT_EQ(test::ReadFile(path), "taken") << path;
    EXPECT_FALSE(test::PathExists(out + "a.txt"));
    EXPECT_FALSE(test::PathExists(work + "c.&xt"));
}

}  // namespace
}  // namespace faults
}  // namespace kagiroku
