// The archive operations against fake libraries: availability, version text, command lines.
#include "archiver/Archiver.h"
#include "tests/archiver/LhaCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/archiver/LhaTestSupport.h"

namespace kagiroku {
namespace {

// A non-null window value that the tests only compare with what the fake received; it is never
// dereferenced.
void* const kWindow = reinterpret_cast<void*>(std::uintptr_t{0x1234});

TEST(LhaOperations, WithoutTheLibraryEverythingIsUnavailableAndSilent) {
    RecordingPlatform platform(kNoSuchLibrary);
    ScopedBindingPlatform use(&platform);
    EXPECT_FALSE(LhaAvailable());
    EXPECT_EQ(LhaVersionText(), "");
    EXPECT_FALSE(LhaCommand(kWindow, "u", "a.lzh", "a.txt"));
    // Each of the three operations tries to load the library on its own, and a failed load is not
    // kept for later calls.
    EXPECT_EQ(platform.opens, 3);
    // A missing library gives no report, unlike a missing entry.
    EXPECT_TRUE(platform.reports.empty());
}

#ifndef _WIN32
// Uses the real system loader with a library that does not exist, to check that the loader's
// failure is not printed to stderr.
TEST(LhaOperations, WithoutTheLibraryNothingIsWrittenToStderr) {
    SystemBindingPlatform system(kNoSuchLibrary);
    ScopedBindingPlatform use(&system);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LhaAvailable());
    EXPECT_EQ(LhaVersionText(), "");
    EXPECT_FALSE(LhaCommand(nullptr, "u", "a.lzh", "a.txt"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
#endif

TEST(LhaOperations, ALibraryLackingEntriesIsAvailableAndNothingIsCalled) {
    FakeLibrary fake(kFakeNoVersion);
    RecordingPlatform platform(kFakeNoVersion);
    ScopedBindingPlatform use(&platform);
    EXPECT_TRUE(LhaAvailable());
    // LhaAvailable only loads the library; it calls none of its entries.
    EXPECT_EQ(fake.State().calls, 0);
    EXPECT_TRUE(platform.reports.empty());
}

struct VersionCase {
    std::int32_t version;
    std::int32_t subVersion;
    const char* text;
};

TEST(LhaOperations, VersionTextFromTheLowWordsOfBothVersions) {
    const VersionCase cases[] = {
        {152, 3, "1.52.03"},      {1000, 12, "10.00.12"},
        {5, 0, "0.05.00"},        {0x7FFF0000 + 152, 0x00010003, "1.52.03"},  // high words are ignored
        {-1, -1, "655.35.65535"},                                             // low words are unsigned
        {0, 123, "0.00.123"},
    };
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    for (const VersionCase& c : cases) {
        // The fake's state persists across the loop, so both fields are set for every case.
        fake.State().version = c.version;
        fake.State().subVersion = c.subVersion;
        EXPECT_EQ(LhaVersionText(), c.text) << c.version << "/" << c.subVersion;
    }
    EXPECT_TRUE(platform.reports.empty());
}

TEST(LhaOperations, WithoutUnlhaGetVersionOneReportAndVersionZero) {
    FakeLibrary fake(kFakeNoVersion);
    RecordingPlatform platform(kFakeNoVersion);
    ScopedBindingPlatform use(&platform);
    fake.State().subVersion = 7;
    // With UnlhaGetVersion missing the version counts as 0, while the sub-version is still read:
    // "0.00.07".
    EXPECT_EQ(LhaVersionText(), "0.00.07");
    EXPECT_EQ(platform.reports, std::vector<std::string>{std::string("UnlhaGetVersion")});

    platform.reports.clear();
    EXPECT_FALSE(LhaCommand(kWindow, "u", "a.lzh", "a.txt"));
    // A version of 0 refuses the command before Unlha, with the same one report about the missing
    // entry.
    EXPECT_EQ(platform.reports, std::vector<std::string>{std::string("UnlhaGetVersion")});
    EXPECT_EQ(fake.State().unlhaCalls, 0);
}

TEST(LhaOperations, WithoutUnlhaTheCommandIsReportedAndFails) {
    FakeLibrary fake(kFakeNoUnlha);
    RecordingPlatform platform(kFakeNoUnlha);
    ScopedBindingPlatform use(&platform);
    EXPECT_FALSE(LhaCommand(kWindow, "u", "a.lzh", "a.txt"));
    // The report names the missing entry.
    EXPECT_EQ(platform.reports, std::vector<std::string>{std::string("Unlha")});
}

struct RefusalCase {
    std::int32_t version;
    const char* command;
    const char* archive;
    const char* file;
};

// Refused in the order loaded, version, command, archive: the version is asked
// even when the command is empty, and Unlha is never reached.
TEST(LhaOperations, RefusedCommandsNeverReachUnlha) {
    // A version whose low word is 0 is refused, as are an empty command, an empty archive and a
    // '"' in a name, which would end the quoting of that name early.
    const RefusalCase cases[] = {
        {0, "u", "a.lzh", "a.txt"},
        {0x10000, "u", "a.lzh", "a.txt"},  // the low word is 0
        {152, "", "a.lzh", "a.txt"},
        {152, "u", "", "a.txt"},
        {152, "", "", ""},
        {152, "u", "a\".lzh", "a.txt"},
        {152, "u", "a.lzh", "a.txt\" -o \"b.txt"},
    };
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    for (const RefusalCase& c : cases) {
        fake.State().version = c.version;
        const int versionCalls = fake.State().versionCalls;
        EXPECT_FALSE(LhaCommand(kWindow, c.command, c.archive, c.file))
            << c.command << "|" << c.archive << "|" << c.file;
        // Every refused call still asks the version exactly once, even when the command is empty.
        EXPECT_EQ(fake.State().versionCalls, versionCalls + 1);
    }
    EXPECT_EQ(fake.State().unlhaCalls, 0);
    EXPECT_TRUE(platform.reports.empty());
}

struct LineCase {
    const char* command;
    const char* archive;
    const char* file;
    const char* line;
};

TEST(LhaOperations, CommandLineReachesUnlhaByteForByte) {
    // Names containing a space, tab or newline are wrapped in double quotes, others are passed
    // bare, and an empty file name leaves a trailing space; a trailing backslash stays before the
    // closing quote.
    const LineCase cases[] = {
        {"u", "C:\\data\\plan.lzh", "C:\\data\\plan.txt", "u C:\\data\\plan.lzh C:\\data\\plan.txt"},
        {"e", "C:\\data\\plan.lzh", "C:\\data\\", "e C:\\data\\plan.lzh C:\\data\\"},
        {"e -o", "/home/u/plan.lzh", "/home/u/", "e -o /home/u/plan.lzh /home/u/"},
        {"u", "a.lzh", "", "u a.lzh "},
        {"u", "C:\\my docs\\a b.lzh", "C:\\my docs\\a b.txt", "u \"C:\\my docs\\a b.lzh\" \"C:\\my docs\\a b.txt\""},
        {"e", "C:\\a b\\x.lzh", "C:\\a b\\", "e \"C:\\a b\\x.lzh\" \"C:\\a b\\\""},
        {"u", "tab\there.lzh", "line\nend", "u \"tab\there.lzh\" \"line\nend\""},
#ifdef _WIN32
        // UTF-8 names reach the library's ANSI line in the code page (932 in the tests): ソ ends in 0x5C.
        {"u", "ソ.lzh", "ソ.txt", "u \x83\x5C.lzh \x83\x5C.txt"},
#else
        {"u", "ソ.lzh", "ソ.txt", "u ソ.lzh ソ.txt"},
#endif
    };
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    for (const LineCase& c : cases) {
        const int unlhaCalls = fake.State().unlhaCalls;
        EXPECT_TRUE(LhaCommand(kWindow, c.command, c.archive, c.file)) << c.line;
        EXPECT_EQ(fake.State().unlhaCalls, unlhaCalls + 1);
        EXPECT_EQ(std::string(fake.State().commandLine), c.line);
        EXPECT_EQ(fake.State().window, kWindow);
        // The command is run without an output buffer: a null pointer with size 0.
        EXPECT_EQ(fake.State().output, nullptr);
        EXPECT_EQ(fake.State().outputSize, 0u);
    }
}

#ifdef _WIN32
// A name the library's ANSI line cannot hold is refused before the library runs.
TEST(LhaOperations, NamesOutsideTheCodePageAreRefused) {
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    const int unlhaCalls = fake.State().unlhaCalls;
    // 'é' has no form in the test code page, so the call is refused and Unlha is never called.
    EXPECT_EQ(LhaRunCommand(kWindow, "u", "C:\\café.lzh", "C:\\café.txt").outcome, LhaOutcome::Refused);
    EXPECT_EQ(fake.State().unlhaCalls, unlhaCalls);
}
#endif

TEST(LhaOperations, OnlyAZeroResultIsSuccess) {
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    // Any nonzero result, including 1 and -1, counts as failure.
    for (const std::int32_t result : {0x800E, 0x8013, 1, -1}) {
        fake.State().result = result;
        EXPECT_FALSE(LhaCommand(nullptr, "e", "a.lzh", "d/")) << result;
    }
    fake.State().result = 0;
    EXPECT_TRUE(LhaCommand(nullptr, "e", "a.lzh", "d/"));
}

// The library's result codes sorted into what a caller tells the user.
TEST(LhaOperations, RunCommandTellsOutcomesApart) {
    // Codes not in the table fall to Failed; r.code carries the library's result unchanged.
    const struct {
        std::int32_t code;
        LhaOutcome outcome;
    } cases[] = {
        {0, LhaOutcome::Succeeded},
        {0x8042, LhaOutcome::DiskFull},
        {0x8013, LhaOutcome::CannotWrite},
        {0x8012, LhaOutcome::CannotWrite},
        {0x800E, LhaOutcome::KeptExisting},
        {0x8040, LhaOutcome::SkippedUnsafe},
        {0x8041, LhaOutcome::SkippedUnsafe},
        {0x8026, LhaOutcome::SkippedUnsafe},
        {0x8017, LhaOutcome::Damaged},
        {0x8019, LhaOutcome::Damaged},
        {0x800C, LhaOutcome::Damaged},
        {0x8020, LhaOutcome::Cancelled},
        {0x800D, LhaOutcome::Failed},
        {0x801E, LhaOutcome::Failed},
        {1, LhaOutcome::Failed},
        {-1, LhaOutcome::Failed},
    };
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    for (const auto& c : cases) {
        fake.State().result = c.code;
        const LhaCommandResult r = LhaRunCommand(nullptr, "e", "a.lzh", "d/");
        EXPECT_EQ(r.outcome, c.outcome) << std::hex << c.code;
        EXPECT_EQ(r.code, c.code);
        // LhaCommand is true exactly when the code is 0.
        EXPECT_EQ(LhaCommand(nullptr, "e", "a.lzh", "d/"), c.code == 0) << std::hex << c.code;
    }

    fake.State().result = 0;
    EXPECT_EQ(LhaRunCommand(nullptr, "", "a.lzh", "d/").outcome, LhaOutcome::Refused);
    EXPECT_EQ(LhaRunCommand(nullptr, "e", "a\".lzh", "d/").outcome, LhaOutcome::Refused);
    fake.State().version = 0;
    // A version of 0 gives Unavailable, not Refused, and the code stays -1 because Unlha is not
    // called.
    EXPECT_EQ(LhaRunCommand(nullptr, "e", "a.lzh", "d/").outcome, LhaOutcome::Unavailable);
    EXPECT_EQ(LhaRunCommand(nullptr, "e", "a.lzh", "d/").code, -1) << "Unlha is not called";
}

TEST(LhaOperations, RunCommandWithoutTheLibraryOrWithoutUnlhaIsUnavailable) {
    {
        // Scoped so this platform is restored before the second case installs its own.
        RecordingPlatform platform(kNoSuchLibrary);
        ScopedBindingPlatform use(&platform);
        EXPECT_EQ(LhaRunCommand(nullptr, "u", "a.lzh", "a.txt").outcome, LhaOutcome::Unavailable);
    }
    FakeLibrary fake(kFakeNoUnlha);
    RecordingPlatform platform(kFakeNoUnlha);
    ScopedBindingPlatform use(&platform);
    EXPECT_EQ(LhaRunCommand(nullptr, "u", "a.lzh", "a.txt").outcome, LhaOutcome::Unavailable);
}

TEST(LhaOperations, ALibraryWithoutUnlhaExRunsTheCommandWithoutReports) {
    FakeLibrary fake(kFakeAll);
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    int reports = 0;
    const LhaCommandResult r =
        LhaRunCommand(kWindow, "u", "a.lzh", "a.txt", [&](std::int64_t, std::int64_t) { ++reports; });
    EXPECT_EQ(r.outcome, LhaOutcome::Succeeded);
    EXPECT_EQ(fake.State().unlhaCalls, 1);
    EXPECT_EQ(std::string(fake.State().commandLine), "u a.lzh a.txt");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(platform.reports.empty());
}

TEST(LhaOperations, EachOperationLoadsAndFreesTheLibraryOnce) {
    RecordingPlatform platform(kFakeAll);
    ScopedBindingPlatform use(&platform);
    EXPECT_TRUE(LhaAvailable());
    EXPECT_FALSE(FakeResident(kFakeAll));
    EXPECT_TRUE(LhaCommand(nullptr, "u", "a.lzh", "a.txt"));
    EXPECT_FALSE(FakeResident(kFakeAll));
    // An empty command still loads the library, because the version is asked before the command is
    // checked.
    EXPECT_FALSE(LhaCommand(nullptr, "", "a.lzh", "a.txt"));
    EXPECT_FALSE(FakeResident(kFakeAll));

    EXPECT_EQ(platform.opens, 3);
    EXPECT_EQ(platform.closed, platform.opened);
#ifdef _WIN32
    // The command also asks for the library's UTF-16 entry (UnlhaExW).
    EXPECT_EQ(platform.finds, 3 * static_cast<int>(kLhaEntryCount) + 1);
#else
    // Each operation looks up every entry once: three operations give three times kLhaEntryCount
    // lookups.
    EXPECT_EQ(platform.finds, 3 * static_cast<int>(kLhaEntryCount));
#endif
}

}  // namespace
}  // namespace kagiroku
