// The one-pass container writer and the restore through a temporary file:
// the same bytes as the two-step writer, the output name reached only when
// complete, and nothing replaced without being asked.
#include <gtest/gtest.h>

#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "TestFiles.h"
#include "engine/format1/Container.h"
#include "engine/files/FileNames.h"
#include "engine/core/IoError.h"
#include "engine/files/FilePlatform.h"
#include "engine/format2/SealedContainer.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace {

using test::Bytes;

// Each test gets its own temporary folder, and TwoStep builds the reference container that the
// one-pass writer must match byte for byte.
class OnePassWriter : public ::testing::Test {
protected:
    // The container of the two-step writers for the same input.
    Bytes TwoStep(const std::string& source, bool executable) {
        // Both intermediate files sit inside the test folder and are removed before returning, so
        // later snapshots see only what the one-pass writer left.
        const std::string body = dir / "two.~@@";
        const std::string stub = dir / "_#_.~@@";
        EXPECT_GT(EncryptBody(source, body, "password").size, 0);
        if (executable) {
            // The stub is extracted only for the executable form; the plain form passes an empty
            // stub path to WriteContainer instead.
            EXPECT_GT(ExtractResourceToFile(stub, StubResourceName), 0);
        }
        EXPECT_GT(WriteContainer(executable ? stub : "", body, dir / "two.out", source, "password").size, 0);
        // Read before the three removals below, which leave the folder as it was before the call.
        const Bytes bytes = test::ReadFileBytes(dir / "two.out");
        std::remove(body.c_str());
        std::remove(stub.c_str());
        std::remove((dir / "two.out").c_str());
        return bytes;
    }

    test::TempFolder dir;
};

TEST_F(OnePassWriter, WritesTheTwoStepBytesAndNoOtherFile) {
    // One byte, one short of a block, exactly one block, one over, and many blocks plus 77 bytes
    // cover both a partial and an exact last block.
    const std::size_t sizes[] = {1, BlockSize - 1, BlockSize, BlockSize + 1, 100 * BlockSize + 77};
    for (const bool executable : {false, true}) {
        std::string stub;
        // The executable form is skipped entirely when LoadStubImage fails, so only the plain
        // sizes run then.
        if (executable && !LoadStubImage(stub)) continue;
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::to_string(size) + (executable ? " exe" : " plain"));
            // Seeding the pattern with the size gives each size different content, so a mix-up
            // between runs would show as a byte mismatch.
            test::WriteFileBytes(dir / "report.txt", test::PatternBytes(size, static_cast<uint32_t>(size)));
            const Bytes expected = TwoStep(dir / "report.txt", executable);
            const int64_t written =
                EncryptContainer(dir / "report.txt", dir / "box.out", "password", executable, false).size;
            EXPECT_EQ(written, static_cast<int64_t>(expected.size()));
            EXPECT_EQ(test::ReadFileBytes(dir / "box.out"), expected);
            // Two entries prove that neither TwoStep nor the one-pass writer left a temporary file
            // behind.
            EXPECT_EQ(test::TakeSnapshot(dir.Path()).size(), 2u) << "only the source and the container";
            std::remove((dir / "box.out").c_str());
        }
    }
}

TEST_F(OnePassWriter, RefusesBeforeWritingAnything) {
    test::WriteFileBytes(dir / "a.txt", {1, 2, 3});
    test::WriteFileBytes(dir / "empty.txt", {});
    test::WriteFileBytes(dir / "taken.out", test::ToBytes("keep me"));
    const auto before = test::TakeSnapshot(dir.Path());
    // Each case pairs its inputs with the status expected and which input, if any, the result
    // blames.
    const struct {
        const char* source;
        const char* output;
        std::string password;
        bool replace;
        EngineStatus status;
        RunInput input;
    } cases[] = {
        {"a.txt", "taken.out", "password", false, EngineStatus::OutputExists, RunInput::None},
        {"a.txt", "a.txt", "password", true, EngineStatus::OutputIsInput, RunInput::Source},
        {"empty.txt", "x.out", "password", true, EngineStatus::EmptySource, RunInput::None},
        {"a.txt", "x.out", std::string(256, 'p'), true, EngineStatus::PasswordLength, RunInput::None},
        {"a.txt", "x.out", "\xF0\x9F\x94\x91", true, EngineStatus::PasswordNotStorable, RunInput::None},
    };
    // Every case must come back with a status and a zero size rather than a throw; the snapshot at
    // the end shows nothing was created or changed.
    for (const auto& c : cases) {
        const EngineResult result = EncryptContainer(dir / c.source, dir / c.output, c.password, false, c.replace);
        EXPECT_EQ(result.status, c.status) << c.source << " -> " << c.output;
        EXPECT_EQ(result.input, c.input) << c.source << " -> " << c.output;
        EXPECT_EQ(result.size, 0) << c.source << " -> " << c.output;
    }
    // A missing source is not a status: it comes out as a thrown IoError with IoFileNotFound.
    EXPECT_EQ(test::IoCodeOf([&] { EncryptContainer(dir / "none.txt", dir / "x.out", "password", false, true); }),
              IoFileNotFound);
    EXPECT_EQ(test::TakeSnapshot(dir.Path()), before);
}

TEST_F(OnePassWriter, ACancelLeavesTheOldOutputAndNoTemporaryFile) {
    // 300 blocks let the stop below fire at about a third of the way, well inside the run.
    test::WriteFileBytes(dir / "big.bin", test::PatternBytes(300 * BlockSize, 3));
    test::WriteFileBytes(dir / "box.out", test::ToBytes("old container"));
    const auto before = test::TakeSnapshot(dir.Path());
    // The progress callback throws Cancelled once more than 100 blocks are done; the total it is
    // also given is ignored.
    const auto stop = [](int64_t done, int64_t) {
        if (done > 100 * BlockSize) throw Cancelled();
    };
    // With replace set, the cancelled run must still leave the old box.out untouched and no
    // temporary file.
    EXPECT_THROW(EncryptContainer(dir / "big.bin", dir / "box.out", "password", false, true, stop), Cancelled);
    EXPECT_EQ(test::TakeSnapshot(dir.Path()), before);

    ASSERT_GT(EncryptContainer(dir / "big.bin", dir / "box.k", "password", false, false).size, 0);
    // Changing big.bin after encrypting makes any overwrite by the cancelled restore visible in
    // the snapshot.
    test::WriteFileBytes(dir / "big.bin", test::ToBytes("changed since"));
    const auto restoring = test::TakeSnapshot(dir.Path());
    EXPECT_THROW(DecryptContainer(dir / "box.k", "password", stop), Cancelled);
    EXPECT_EQ(test::TakeSnapshot(dir.Path()), restoring);
}

// Both formats read a source given with an open handle through that handle, from its start:
// the file put at its name after the open is not read, and the output is told apart from the
// open file itself, not from what its name leads to.
TEST_F(OnePassWriter, AnOpenSourceIsReadThroughItsHandleNotItsName) {
    const Bytes opened = test::PatternBytes(3 * BlockSize + 5, 61);
    const std::string source = dir / "report.txt";
    const std::string aside = dir / "aside.txt";
    const std::string box = dir / "box.out";
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format);
        test::WriteFileBytes(source, opened);
        const os::Handle handle = os::OpenRead(source);
        char first = 0;
        ASSERT_EQ(os::ReadSome(handle, &first, 1), 1);  // the caller's position is not where reading starts
        // The handle still reads the original bytes, now under aside.txt, while a different file
        // takes the source's name.
        ASSERT_EQ(std::rename(source.c_str(), aside.c_str()), 0);
        test::WriteFileBytes(source, test::ToBytes("another file"));
        const InputFile input(source, handle);
        SealOptions sealing;
        sealing.logN = 10;
        const auto encrypt = [&](const std::string& output) {
            return format == 1 ? EncryptContainer(input, output, "password", false, false)
                               : EncryptSealed(input, output, "password", sealing, false);
        };
        const EngineResult written = encrypt(box);
        // aside.txt is the file the handle has open, so it is refused as the input even though the
        // source name now leads elsewhere.
        EXPECT_EQ(encrypt(aside).status, EngineStatus::OutputIsInput);
        // Closed before the assertions so an early return from a failed ASSERT cannot leave the
        // handle open.
        os::CloseFile(handle);
        ASSERT_TRUE(written.Ok());
        // Both names are removed so that the restore creates the source's name afresh, and the
        // check below shows its bytes came from the handle, not from "another file".
        ASSERT_EQ(std::remove(source.c_str()), 0);
        ASSERT_EQ(std::remove(aside.c_str()), 0);
        const EngineResult restored =
            format == 1 ? DecryptContainer(box, "password") : DecryptSealed(box, "password", "", false);
        ASSERT_TRUE(restored.Ok());
        EXPECT_EQ(test::ReadFileBytes(source), opened);
        EXPECT_EQ(test::TakeSnapshot(dir.Path()).size(), 2u) << "the container and the file restored";
        ASSERT_EQ(std::remove(source.c_str()), 0);
        ASSERT_EQ(std::remove(box.c_str()), 0);
    }
}

TEST_F(OnePassWriter, RestoreReplacesOnlyWhenAsked) {
    test::WriteFileBytes(dir / "note.txt", test::ToBytes("secret note"));
    ASSERT_GT(EncryptContainer(dir / "note.txt", dir / "note.k", "password", false, false).size, 0);
    // The newer content at the restore name makes a refusal or a replacement visible in the bytes
    // read back.
    test::WriteFileBytes(dir / "note.txt", test::ToBytes("newer note"));
    const EngineResult kept = DecryptContainer(dir / "note.k", "password", {}, false);
    EXPECT_EQ(kept.status, EngineStatus::OutputExists);
    // The refusal reports which output name blocked it.
    EXPECT_EQ(kept.outputPath, dir / "note.txt");
    EXPECT_EQ(test::ReadFileBytes(dir / "note.txt"), test::ToBytes("newer note"));
    // 11 is the length of "secret note", so the size shows the original was restored, not the
    // newer text.
    EXPECT_EQ(DecryptContainer(dir / "note.k", "password", {}, true).size, 11);
    EXPECT_EQ(test::ReadFileBytes(dir / "note.txt"), test::ToBytes("secret note"));
    EXPECT_EQ(test::TakeSnapshot(dir.Path()).size(), 2u);
}

#ifndef _WIN32
// A link planted at the output or the temporary name is replaced or stepped
// around, never written through; what the program makes is the owner's only.
TEST_F(OnePassWriter, PlantedLinksAreNeverFollowedAndFilesAreOwnerOnly) {
    test::TempFolder elsewhere;
    test::WriteFileBytes(elsewhere / "victim", test::ToBytes("not yours"));
    test::WriteFileBytes(dir / "a.txt", test::PatternBytes(5000, 9));
    // Links at both the guessable temporary name and the output; writing through either would
    // change the victim.
    ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (dir / "a.~@@").c_str()), 0);
    ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (dir / "a.out").c_str()), 0);
    // Under umask 022 a new file could be 0644, so the 0600 checked below shows the mode is set by
    // the writer itself.
    const mode_t old = umask(022);
    EXPECT_GT(EncryptContainer(dir / "a.txt", dir / "a.out", "password", false, true).size, 0);
    umask(old);
    EXPECT_EQ(test::ReadFileBytes(elsewhere / "victim"), test::ToBytes("not yours"));
    struct stat st;
    ASSERT_EQ(lstat((dir / "a.out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(lstat((dir / "a.~@@").c_str(), &st), 0);
    // The link at the guessable name survives, so the writer used a different temporary name and
    // removed nothing it did not make.
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the planted link is not ours to remove";

    std::remove((dir / "a.txt").c_str());
    // With the source removed, the restore's output name is now a link to the victim, which
    // replace must swap for a regular file.
    ASSERT_EQ(symlink((elsewhere / "victim").c_str(), (dir / "a.txt").c_str()), 0);
    EXPECT_GT(DecryptContainer(dir / "a.out", "password", {}, true).size, 0);
    EXPECT_EQ(test::ReadFileBytes(elsewhere / "victim"), test::ToBytes("not yours"));
    ASSERT_EQ(lstat((dir / "a.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OnePassWriter, AFifoAtTheOutputDoesNotHangTheRun) {
    test::WriteFileBytes(dir / "a.txt", test::PatternBytes(100, 1));
    // A FIFO at the output is reported as an existing output without replace; opening it for
    // writing would block with no reader.
    ASSERT_EQ(mkfifo((dir / "a.out").c_str(), 0600), 0);
    EXPECT_EQ(EncryptContainer(dir / "a.txt", dir / "a.out", "password", false, false).status,
              EngineStatus::OutputExists);
    // A FIFO at the guessable temporary name must not stall the run either; the writer steps
    // around it.
    ASSERT_EQ(mkfifo((dir / "a.~@@").c_str(), 0600), 0);
    EXPECT_GT(EncryptContainer(dir / "a.txt", dir / "a.out", "password", false, true).size, 0);
    struct stat st;
    ASSERT_EQ(lstat((dir / "a.out").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The size is checked before the first byte: a source whose container would
// reach 2 GiB leaves nothing behind (a sparse file costs no disk).
TEST_F(OnePassWriter, AContainerOfTwoGigabytesIsRefusedBeforeWriting) {
    const int fd = open((dir / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // A sparse file 20 bytes short of 0x7FFFFFFF takes almost no disk, yet its container would
    // pass 2 GiB.
    ASSERT_EQ(ftruncate(fd, 0x7FFFFFFF - 20), 0);
    close(fd);
    EXPECT_EQ(EncryptContainer(dir / "huge.bin", dir / "huge.out", "password", false, true).status,
              EngineStatus::FileTooLarge);
    // Refusal before the first byte means neither the output nor a temporary file exists.
    EXPECT_FALSE(test::PathExists(dir / "huge.out"));
    EXPECT_FALSE(test::PathExists(dir / "huge.~@@"));
}
#endif

}  // namespace
}  // namespace kagiroku
