// The entry table: loading, look-ups, guards and their reports.
#include "archiver/LhaBinding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/archiver/LhaTestSupport.h"

namespace kagiroku {
namespace {

using Word1 = std::int32_t(UNLHA_CALL*)(LhaWord);
using Word2 = std::int32_t(UNLHA_CALL*)(LhaWord, LhaWord);
using Word3 = std::int32_t(UNLHA_CALL*)(LhaWord, LhaWord, LhaWord);

// Calls the table's entry with as many arguments as its signature has.
std::int32_t CallEntry(std::size_t index) {
    // The argument count picks the function type the entry is cast to, so each call has the
    // entry's own shape. Counts 0 to 3 pass the words 1, 2 and 3 as needed. Any other count is
    // called in Unlha's shape, with a null window, an empty line and a null buffer of size 0.
    const LhaProc entry = LhaEntry(index);
    switch (LhaEntryArguments(index)) {
    case 0: return reinterpret_cast<UnlhaGetVersionProc>(entry)();
    case 1: return reinterpret_cast<Word1>(entry)(1);
    case 2: return reinterpret_cast<Word2>(entry)(1, 2);
    case 3: return reinterpret_cast<Word3>(entry)(1, 2, 3);
    default: return reinterpret_cast<UnlhaProc>(entry)(nullptr, "", nullptr, 0);
    }
}

// Open is tried once and yields no module, so no look-up follows. UnloadLha then has no handle to
// close, and a failed load alone is never reported.
TEST(LhaBinding, WithoutTheLibraryNothingLoadsAndNothingIsShown) {
    RecordingPlatform platform(kNoSuchLibrary);
    ScopedBindingPlatform use(&platform);
    LoadLha();
    EXPECT_FALSE(LhaLoaded());
    EXPECT_EQ(platform.opens, 1);
    EXPECT_EQ(platform.finds, 0);
    UnloadLha();
    EXPECT_TRUE(platform.closed.empty());
    EXPECT_TRUE(platform.reports.empty());
}

// The reports are cleared for each entry, so that exactly one report, carrying that entry's own
// name, is counted for its single call through the guard, which yields 0.
TEST(LhaBinding, EveryGuardReportsItsOwnEntryAndYieldsZero) {
    RecordingPlatform platform(kNoSuchLibrary);
    ScopedBindingPlatform use(&platform);
    LoadLha();
    for (std::size_t i = 0; i < kLhaEntryCount; ++i) {
        platform.reports.clear();
        EXPECT_FALSE(LhaEntryFound(i));
        EXPECT_EQ(CallEntry(i), 0) << LhaEntryName(i);
        ASSERT_EQ(platform.reports.size(), 1u) << LhaEntryName(i);
        EXPECT_EQ(platform.reports[0], LhaEntryName(i));
    }
    UnloadLha();
}

// The fake exports all 41 names: each entry must reach the fake's function of
// that very name, with a signature that keeps a stdcall stack balanced.
TEST(LhaBinding, EveryEntryReachesTheLibraryFunctionOfItsName) {
    // The test opens the fake itself, so its recorded state stays readable across the binding's
    // load. One Find is expected per table entry. Each call must raise the fake's count by exactly
    // one and leave that entry's name as the last one recorded.
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    LoadLha();
    ASSERT_TRUE(LhaLoaded());
    EXPECT_EQ(platform.finds, static_cast<int>(kLhaEntryCount));
    for (std::size_t i = 0; i < kLhaEntryCount; ++i) {
        const int before = fake.State().calls;
        EXPECT_TRUE(LhaEntryFound(i)) << LhaEntryName(i);
        CallEntry(i);
        EXPECT_EQ(fake.State().calls, before + 1) << LhaEntryName(i);
        EXPECT_STREQ(fake.State().lastEntry, LhaEntryName(i));
    }
    UnloadLha();
    EXPECT_TRUE(platform.reports.empty());
}

TEST(LhaBinding, AMissingEntryIsReportedOnlyWhenItIsCalled) {
    // Only UnlhaGetVersion is absent: the load still succeeds, and nothing is reported while
    // loading.
    FakeLibrary fake(kFakeNoVersion);
    RecordingPlatform platform(kFakeNoVersion);
    ScopedBindingPlatform use(&platform);
    LoadLha();
    ASSERT_TRUE(LhaLoaded());
    EXPECT_TRUE(platform.reports.empty());
    EXPECT_TRUE(LhaEntryFound(kUnlha));
    EXPECT_TRUE(LhaEntryFound(kUnlhaGetSubVersion));
    EXPECT_FALSE(LhaEntryFound(kUnlhaGetVersion));

    EXPECT_EQ(CallUnlhaGetSubVersion(), fake.State().subVersion);
    // The fake's result starts at zero, so a Unlha call that reaches it also returns 0.
    EXPECT_EQ(CallUnlha(nullptr, "x", nullptr, 0), 0);
    EXPECT_TRUE(platform.reports.empty());

    // Only the missing entry is reported, and only once it is called. The fake's version counter
    // stays 0, which shows the call never reached the library.
    EXPECT_EQ(CallUnlhaGetVersion(), 0);
    EXPECT_EQ(platform.reports, std::vector<std::string>{std::string("UnlhaGetVersion")});
    EXPECT_EQ(fake.State().versionCalls, 0);
    UnloadLha();
}

// Windows has always counted module handles below 32 as failed loads.
TEST(LhaBinding, AHandleBelow32IsAFailedLoad) {
    // Open is overridden to return 31 without opening anything. The binding must refuse that
    // handle, look nothing up and close nothing.
    struct SmallHandle : RecordingPlatform {
        SmallHandle() : RecordingPlatform(kNoSuchLibrary) {}
        void* Open() override { return reinterpret_cast<void*>(std::uintptr_t{31}); }
    } platform;
    ScopedBindingPlatform use(&platform);
    LoadLha();
    EXPECT_FALSE(LhaLoaded());
    EXPECT_EQ(platform.finds, 0);
    UnloadLha();
    EXPECT_TRUE(platform.closed.empty());
}

TEST(LhaBinding, UnloadFreesTheHandleThatWasLoaded) {
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    LoadLha();
    UnloadLha();
    // The second UnloadLha must do nothing: the one handle opened is closed once. The fake is then
    // no longer resident, since no FakeLibrary holds it here.
    UnloadLha();
    ASSERT_EQ(platform.opened.size(), 1u);
    EXPECT_EQ(platform.closed, platform.opened);
    EXPECT_FALSE(FakeResident(kFakeAll));
}

#ifndef _WIN32
// The binding holds no words: with no notice set a guard says nothing and
// only yields 0; the front ends word what a notice hears.
TEST(LhaBinding, AGuardWithoutANoticeSaysNothing) {
    SystemBindingPlatform system(kFakeNoUnlha);
    ScopedBindingPlatform use(&system);
    // The notice in place is saved and put back at the end, so the tests that follow keep theirs.
    const LhaMissingEntryNotice before = SetLhaMissingEntryNotice(nullptr);
    LoadLha();
    ASSERT_TRUE(LhaLoaded());
    // Both streams are captured around the two calls, so any text a guard printed would show as a
    // mismatch. UnlhaGetVersion exists in this fake and returns its 152, while the missing Unlha
    // yields 0.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(CallUnlhaGetVersion(), 152);
    EXPECT_EQ(CallUnlha(nullptr, "e a.lzh ./", nullptr, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    UnloadLha();
    SetLhaMissingEntryNotice(before);
}
#endif

}  // namespace
}  // namespace kagiroku
