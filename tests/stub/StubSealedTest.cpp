// Format 2 in the stub's console build (OpenSSL's cryptography here, CNG in
// the Windows part): what the engine's writer sealed comes back byte for byte,
// and every refusal of the reader's checks ends with its line, its status and
// no file written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "StubProcess.h"
#include "StubTestFiles.h"
#include "engine/format/ContainerLayout.h"

namespace kagiroku::stubtest {
namespace {

// The refusal lines the stub prints in plain ASCII, each ending in CRLF as the stub writes it.
const std::string kPasswordError = "PassWord Error!\r\n";
const std::string kFileNameError = "FileName Error!\r\n";
const std::string kHeaderDamaged = "Header Error!\r\n";
const std::string kVersionError = "Version Error!\r\n";

// The line for damage found at one byte offset, counted from the start of the file, which includes
// the stub image; the refusal table passes offsets built from header and first.
std::string DamagedAt(size_t offset) { return DamageLine({Damage::kAt, offset}); }

// Each test gets its own temporary folder with the container at c.exe. The stub restores next to
// it, so any other file in the folder came from a run.
class StubSealedTest : public ::testing::Test {
protected:
    test::TempFolder dir{"stub-sealed"};
    const fs::path container = dir / "c.exe";

    // Runs the container with the given argument words and feeds input to its standard input, so a
    // password can come either as a word or as a line.
    StubRun Run(const std::vector<std::string>& words, const std::string& input = "") {
        return RunWithInput({container.string(), words, ""}, input);
    }
    // The folder's file names without the container's. Tests compare it after each run: empty
    // after a refusal, only the restored file after a restore.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> names = test::ListFolder(dir.Path());
        names.erase(std::remove(names.begin(), names.end(), container.filename().string()), names.end());
        return names;
    }
};

TEST_F(StubSealedTest, RestoresWhatTheWriterSealedAroundTheChunkSize) {
    // Sizes on both sides of the 65536-byte chunk: empty, one byte, one under, exact, one over,
    // two full chunks and one byte past them.
    const size_t sizes[] = {0, 1, 65535, 65536, 65537, 131072, 131073};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        // Seeding the pattern with the size gives each round different bytes, so a file left by an
        // earlier round could not pass the comparison.
        const std::string data = test::PatternText(size, static_cast<uint32_t>(size));
        MakeSealed(container, "f.bin", data, "pass word");
        // No argument word, so the stub prompts with "PassWord = " and reads the piped line;
        // piped, the password shows no stars, only the line end.
        const StubRun run = Run({}, "pass word\n");
        EXPECT_EQ(run.output, kBanner + "PassWord = \r\n" + ResultLine((dir / "f.bin"), size));
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(test::ReadFile(dir / "f.bin") == data);
        struct stat st {};
        ASSERT_EQ(stat((dir / "f.bin").c_str(), &st), 0);
        // Masking with 07777 keeps only the permission bits and drops the file type, so this
        // checks that only the owner may read and write the restored file.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
        // Removed so the next size does not meet an existing f.bin, which the stub would refuse to
        // replace (status 4, as in the last test).
        fs::remove(dir / "f.bin");
    }
}

// Format 2 names are UTF-8, and so are its passwords: at the terminal each
// character shows one star and a backspace takes the whole character back.
TEST_F(StubSealedTest, NamesAndPasswordsAreUtf8) {
    MakeSealed(container, "メモ 1.txt", "hello", "パス wd");
    // Typed at a terminal: パ, X, a DEL that takes X back, ス twice, a DEL that takes one ス back,
    // then space, w, d and CR, which leaves "パス wd".
    const StubRun run = RunAtTerminal({container.string(), {}, ""}, "パX\x7fスス\x7f wd\r");
    EXPECT_EQ(run.status, 0);
    // One star per character, whatever its UTF-8 length: ** for パ and X, \b \b for the erased X,
    // ** for the two ス, \b \b again, *** for space, w and d.
    EXPECT_EQ(run.output, kBanner + "PassWord = **\b \b**\b \b***\r\n" + ResultLine((dir / "メモ 1.txt"), 5));
    EXPECT_EQ(test::ReadFile(dir / "メモ 1.txt"), "hello");

    fs::remove(dir / "メモ 1.txt");
    // Given as two argument words, "パス" and "wd" do not open the container; only the refusal line
    // is checked here.
    EXPECT_EQ(Run({"パス", "wd"}).output, kBanner + kPasswordError);
    // The same password piped with a CRLF end opens it, so the carriage return is not taken into
    // the password.
    EXPECT_EQ(Run({}, "パス wd\r\n").status, 0);
    EXPECT_EQ(test::ReadFile(dir / "メモ 1.txt"), "hello");
}

// Each refusal comes before anything is written under the final name, and
// leaves no file of the stub's own.
TEST_F(StubSealedTest, EachRefusalEndsWithItsLineAndStatusAndWritesNothing) {
    // Three full chunks and 100 bytes more, so the payload has four chunks and the last one is
    // short.
    const std::string data = test::PatternText(3 * 65536 + 100, 1);
    SealedPlan good{"f.bin", data};
    // header is where the clear header starts, right after the stub image; first is where chunk 0
    // starts, after the clear header and the sealed name block.
    const size_t header = StubImage().size(), first = SealedFirstChunk(good);
    // The length of one full chunk in the container, so chunk i starts at first + i * sealedChunk
    // and the cases below can aim at one chunk or at the tail.
    const size_t sealedChunk = KR2_SEALED_CHUNK_SIZE;
    // plan changes what SealedBytes seals; damage edits the sealed bytes afterwards, once the
    // check value and tags are in place.
    struct Case {
        const char* what;
        std::function<void(SealedPlan&)> plan;
        std::function<void(std::string&)> damage;
        std::string line;
        int status;
    };
    const auto none = [](std::string&) {};
    const auto same = [](SealedPlan&) {};
    // Statuses follow the stub's usage text: 7 for a wrong password, 6 for a newer version or an
    // unknown flag, 3 for a damaged header or a bad name.
    const Case cases[] = {
        {"wrong password", [](SealedPlan& s) { s.password = "pasS"; }, none, kPasswordError, 7},
        // The header's check value finds a changed byte before any key.
        {"salt changed", same, [&](std::string& c) { c[header + KR2_SALT_OFFSET] ^= 1; }, kHeaderDamaged, 3},
        {"nonce prefix changed", same, [&](std::string& c) { c[header + KR2_NONCE_PREFIX_OFFSET] ^= 1; },
         kHeaderDamaged, 3},
        {"commitment changed", same, [&](std::string& c) { c[header + KR2_COMMITMENT_OFFSET] ^= 1; }, kHeaderDamaged,
         3},
        {"header cut short", same, [&](std::string& c) { c.erase(header + 40, c.size() - header - 42); },
         kHeaderDamaged, 3},
        {"version 3", [](SealedPlan& s) { s.version = 3; }, none, kVersionError, 6},
        {"a flag", [](SealedPlan& s) { s.flags = 1; }, none, kVersionError, 6},
        {"version 1", [](SealedPlan& s) { s.version = 1; }, none, kHeaderDamaged, 3},
        {"cost 2^9", [](SealedPlan& s) { s.logN = 9; }, none, kHeaderDamaged, 3},
        {"cost 2^21", [](SealedPlan& s) { s.logN = 21; }, none, kHeaderDamaged, 3},
        {"r 4", [](SealedPlan& s) { s.r = 4; }, none, kHeaderDamaged, 3},
        {"p 2", [](SealedPlan& s) { s.p = 2; }, none, kHeaderDamaged, 3},
        {"name block size", same, [&](std::string& c) { c[header + KR2_NAME_BLOCK_SIZE_OFFSET] += 1; }, kHeaderDamaged,
         3},
        {"name block beyond the file", same,
         [&](std::string& c) { c.erase(header + KR2_CLEAR_HEADER_SIZE + 40, c.size() - header - 116); },
         DamagedAt(first), 3},
        {"header and name block only", same, [&](std::string& c) { c.erase(first, c.size() - first - 2); },
         DamagedAt(first), 3},
        {"name length 0", [](SealedPlan& s) { s.nameLength = 0; }, none, kHeaderDamaged, 3},
        {"name length past the block", [](SealedPlan& s) { s.nameLength = 63; }, none, kHeaderDamaged, 3},
        {"padding not zero", [](SealedPlan& s) { s.padding = 1; }, none, kHeaderDamaged, 3},
        {"name ..", [](SealedPlan& s) { s.name = ".."; }, none, kFileNameError, 3},
        {"name with /", [](SealedPlan& s) { s.name = "a/b"; }, none, kFileNameError, 3},
        {"name with \\", [](SealedPlan& s) { s.name = "..\\b"; }, none, kFileNameError, 3},
        {"name with :", [](SealedPlan& s) { s.name = "c:b"; }, none, kFileNameError, 3},
        {"name with ESC", [](SealedPlan& s) { s.name = "a\x1b[2J"; }, none, kFileNameError, 3},
        {"overlong UTF-8", [](SealedPlan& s) { s.name = "a\xc0\xaf"; }, none, kFileNameError, 3},
        {"a surrogate", [](SealedPlan& s) { s.name = "\xed\xa0\x80.txt"; }, none, kFileNameError, 3},
        {"cut UTF-8", [](SealedPlan& s) { s.name = "a\xe3\x83"; }, none, kFileNameError, 3},
        {"trailing dot", [](SealedPlan& s) { s.name = "victim.txt."; }, none, kFileNameError, 3},
        {"trailing space", [](SealedPlan& s) { s.name = "victim.txt "; }, none, kFileNameError, 3},
        {"device name", [](SealedPlan& s) { s.name = "nul.txt"; }, none, kFileNameError, 3},
        {"console device", [](SealedPlan& s) { s.name = "CONIN$"; }, none, kFileNameError, 3},
        {"C1 control",
         [](SealedPlan& s) {
             // Split literal: a hex escape runs on through every hex digit after it, so "\x9b2J"
             // would be one escape; the break ends it before the 2.
             s.name =
                 "a\xc2\x9b"
                 "2J";
         },
         none, kFileNameError, 3},
        {"right-to-left override", [](SealedPlan& s) { s.name = "evil\xe2\x80\xaetxt.exe"; }, none, kFileNameError, 3},
        {"byte order mark",
         [](SealedPlan& s) {
             // Split for the same reason: the a of a.txt is a hex digit and would join the last
             // escape.
             s.name =
                 "\xef\xbb\xbf"
                 "a.txt";
         },
         none, kFileNameError, 3},
        {"chunk 1 changed", same, [&](std::string& c) { c[first + sealedChunk + 5] ^= 1; },
         DamagedAt(first + sealedChunk), 3},
        {"last chunk cut off", same, [&](std::string& c) { c.erase(first + 3 * sealedChunk, 100 + 16); },
         DamagedAt(first + 2 * sealedChunk), 3},
        {"bytes after the last chunk", same, [&](std::string& c) { c.insert(c.size() - 2, "x"); },
         DamagedAt(first + 3 * sealedChunk), 3},
        {"payload cut inside a tag", same, [&](std::string& c) { c.erase(first + 3 * sealedChunk + 5, 111); },
         DamagedAt(first + 3 * sealedChunk), 3},
        {"an empty chunk after the first",
         [](SealedPlan& s) {
             // Exactly one full chunk of data, then an empty chunk sealed as the last one; the
             // stub refuses at the start of that second chunk.
             s.data.resize(65536);
             s.emptyLastChunk = true;
         },
         none, DamagedAt(first + sealedChunk), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the good plan for each case, so no change carries into the next.
        SealedPlan plan = good;
        c.plan(plan);
        std::string bytes = SealedBytes(plan);
        c.damage(bytes);
        test::WriteFile(container, bytes);
        const StubRun run = Run({"pass"});
        EXPECT_EQ(run.output, kBanner + c.line);
        EXPECT_EQ(run.status, c.status);
        // Checked for every case, whatever the line: the folder holds nothing but the container.
        EXPECT_TRUE(OtherFiles().empty());
    }

    // Unharmed, the same container restores.
    test::WriteFile(container, SealedBytes(good));
    // The good plan, sealed the same way, restores with the same password, so each case above
    // failed on its own change.
    EXPECT_EQ(Run({"pass"}).output, kBanner + ResultLine((dir / "f.bin"), data.size()));
    EXPECT_TRUE(test::ReadFile(dir / "f.bin") == data);
}

// The image's own size tells a cut, bytes appended or a changed trailer
// before any key is derived.
TEST_F(StubSealedTest, TheImagesOwnSizeTellsACutAnExtensionOrAChangedTrailer) {
    // Fixed salt and nonces: the bytes at the end are the same every run.
    const std::string whole = SealedBytes({"f.bin", test::PatternText(65536 + 300, 2)});
    const size_t size = whole.size();
    for (const DamageCase& d : DamageTable(size)) {
        SCOPED_TRACE(d.what);
        // ApplyDamage edits the file in place, so each case starts from a fresh copy of the whole
        // container.
        test::WriteFile(container, whole);
        ApplyDamage(container, d);
        const StubRun run = Run({"pass"});
        EXPECT_EQ(run.output, kBanner + DamageLine(d.expected));
        EXPECT_EQ(run.status, 3);
        EXPECT_TRUE(OtherFiles().empty());
    }
}

TEST_F(StubSealedTest, AnExistingFileIsReplacedOnlyWithConsent) {
    MakeSealed(container, "f.bin", "new", "pass");
    test::WriteFile(dir / "f.bin", "old");
    // The empty input is no terminal, so the stub cannot ask: it keeps the old file, says to add
    // /Y and exits with 4.
    StubRun run = Run({"pass"});
    EXPECT_EQ(run.output, kBanner + ExistingLine((dir / "f.bin")) + kKeptRedirectedLine);
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "old");
    // /Y after the password replaces the file without asking.
    run = Run({"pass", "/Y"});
    EXPECT_EQ(run.output, kBanner + ResultLine((dir / "f.bin"), 3));
    EXPECT_EQ(test::ReadFile(dir / "f.bin"), "new");
    EXPECT_EQ(OtherFiles(), std::vector<std::string>{"f.bin"});
}

}  // namespace
}  // namespace kagiroku::stubtest
