// Archives made to attack the extractor: whatever they hold, "e" writes nothing outside its
// folder, leaves no file for a member that fails, does not crash, and reports a failure.
#include <gtest/gtest.h>

#include <random>

#include "LhaTestSupport.h"
#include "lha/CommandInterpreter.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kagiroku::test {
namespace {

// The archive sits in a sandbox beside the output folder, so that anything written outside the
// folder shows up in the sandbox.
class Sandbox {
public:
    // Each call rewrites the archive and makes out again, so a second call on one Sandbox finds
    // what the first left there; switches must end in a space, as "-o " does.
    int Extract(const Bytes& archive, const std::string& switches = "") {
        WriteFileBytes(dir / "hostile.lzh", archive);
        MakeDirectory(dir / "out");
        return RunUnlhaCommand("e " + switches + "\"" + (dir / "hostile.lzh") + "\" \"" + (dir / "out/") + "\"",
                               nullptr);
    }
    // Any name at the sandbox top level besides the archive and out means something was written
    // outside the folder.
    std::vector<std::string> Outside() { return ListFolder(dir.Path()); }
    std::vector<std::string> Inside() { return ListFolder(dir / "out"); }

    TempFolder dir;
};

const std::vector<std::string> kOnlyArchiveAndFolder{"hostile.lzh", "out"};

HandMember Member(const std::string& name, const std::string& text = "pwned", int level = 2) {
    return StoredMember(name, ToBytes(text), level);
}

// Starts from a stored member and swaps in the -lh5- method and the compressed bytes, which it
// also returns.
Bytes Lh5Member(const std::string& name, const Bytes& data, HandMember* m) {
    *m = StoredMember(name, data);
    m->method = "-lh5-";
    m->data = CompressLh5(data);
    return m->data;
}

struct HostileCase {
    const char* what;
    std::vector<HandMember> members;
    int code;
};

std::vector<HostileCase> Cases() {
    std::vector<HostileCase> cases;
    cases.push_back({"absolute path", {Member("/tmp/evil.txt")}, kLhaUnsafeName});
    cases.push_back({"absolute path, level 0", {Member("\\evil.txt", "x", 0)}, kLhaUnsafeName});
    cases.push_back({"drive letter", {Member("C:evil.txt", "x", 1)}, kLhaUnsafeName});
    cases.push_back({"dot dot", {Member("../../evil.txt")}, kLhaUnsafeName});
    cases.push_back({"dot dot inside", {Member("D/../../D/evil.txt")}, kLhaUnsafeName});
    HandMember inDirectory = Member("evil.txt");
    // Two ".." parts joined by the 0xFF separator, reaching above the folder through the directory
    // header alone.
    inDirectory.directory = "..\xFF..";
    cases.push_back({"dot dot in the directory header", {inDirectory}, kLhaUnsafeName});
    // A very long name gets its own code, kLhaLongFileName, not kLhaUnsafeName.
    cases.push_back({"a thousand characters", {Member(std::string(1000, 'A') + ".txt")}, kLhaLongFileName});
    cases.push_back({"control characters", {Member("evil\r\n.txt")}, kLhaUnsafeName});

    HandMember badHeader = Member("evil.txt");
    badHeader.breakHeaderCrc = true;
    // later.txt after the bad header is allowed inside the folder but not required.
    cases.push_back({"bad header CRC", {badHeader, Member("later.txt")}, kLhaHeaderCrc});
    HandMember badSum = Member("evil.txt", "x", 0);
    badSum.breakHeaderCrc = true;
    cases.push_back({"bad level-0 sum", {badSum}, kLhaHeaderCrc});

    HandMember badData = Member("evil.txt");
    // Flipping one bit makes the CRC check fail after the data has been decoded, so a partly
    // written file must be removed.
    badData.crc ^= 1;
    cases.push_back({"bad file CRC, stored", {badData}, kLhaFileCrc});
    HandMember badPacked;
    Lh5Member("evil.txt", TextBytes(20000, 3), &badPacked);
    badPacked.crc ^= 0x100;
    cases.push_back({"bad file CRC, compressed", {badPacked}, kLhaFileCrc});

    HandMember cut;
    Lh5Member("evil.txt", TextBytes(20000, 4), &cut);
    // Halving the compressed stream must end in kLhaHeaderBroken, with no file left.
    cut.data.resize(cut.data.size() / 2);
    cases.push_back({"truncated stream", {cut}, kLhaHeaderBroken});
    HandMember shortStored = Member("evil.txt", "0123456789");
    // The header claims 100 bytes while only 10 follow.
    shortStored.originalSize = 100;
    cases.push_back({"stored data shorter than its size", {shortStored}, kLhaHeaderBroken});

    HandMember longCodes = Member("evil.txt");
    longCodes.method = "-lh5-";
    longCodes.originalSize = 10;
    // 16-bit count, then a pre-tree of 19 lengths whose first is 7 + 11 = 18 bits.
    longCodes.data = {0x00, 0x01, 0x9F, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0, 0};
    cases.push_back({"code lengths over 16", {longCodes}, kLhaHuffmanCode});

    HandMember link = Member("link", "");
    link.method = "-lhd-";
    link.unixMode = 0120777;
    // The part after '|' is the link target, so link/evil.txt would land in /tmp if the link were
    // made and followed.
    link.name = "link|/tmp";
    cases.push_back({"symbolic link, then a file through it", {link, Member("link/evil.txt")}, kLhaOk});
    HandMember unknown = Member("evil.txt");
    unknown.method = "-lzs-";
    cases.push_back({"unknown method", {unknown}, kLhaMethod});
    return cases;
}

TEST(LhaHostileArchive, NothingLandsOutsideAndFailuresLeaveNoFile) {
    for (const HostileCase& c : Cases()) {
        Sandbox box;
        EXPECT_EQ(box.Extract(ArchiveBytes(c.members)), c.code) << c.what;
        EXPECT_EQ(box.Outside(), kOnlyArchiveAndFolder) << c.what;
        // Only these two names may appear inside the folder, whatever the case.
        for (const std::string& name : box.Inside())
            EXPECT_TRUE(name == "later.txt" || name == "evil.txt") << c.what << ": " << name;
        // The link case succeeds, so only failing cases must leave no evil.txt.
        if (c.code != kLhaOk) {
            EXPECT_FALSE(PathExists(box.dir / "out/evil.txt")) << c.what;
        }
    }
}

TEST(LhaHostileArchive, AGoodMemberAfterABadOneIsStillExtracted) {
    HandMember bad = Member("bad.txt");
    bad.crc ^= 1;
    Sandbox box;
    // The result is the bad member's code, yet good.txt comes out and bad.txt does not.
    EXPECT_EQ(box.Extract(ArchiveBytes({bad, Member("good.txt", "fine")})), kLhaFileCrc);
    EXPECT_EQ(box.Inside(), std::vector<std::string>{"good.txt"});
}

// A member named like the archive, extracted beside it: replacing it would destroy the archive
// while it is read. It is refused with its own code, unasked even with -o, and the rest comes out.
TEST(LhaHostileArchive, AMemberWhoseTargetIsTheArchiveItselfIsRefused) {
    struct Case {
        const char* what;
        std::string member;
        const char* switches;
    };
    std::vector<Case> cases = {{"same name", "self.lzh", ""}, {"same name, -o", "self.lzh", "-o "}};
#ifdef _WIN32
    cases.push_back({"other letter case, -o", "SELF.LZH", "-o "});
#else
    cases.push_back({"hard link to the archive, -o", "alias.lzh", "-o "});
#endif
    for (const Case& c : cases) {
        TempFolder dir;
        // Extracted into the archive's own folder, the first member targets self.lzh itself.
        const Bytes archive = ArchiveBytes({Member(c.member, "not the archive"), Member("other.txt", "fine")});
        WriteFileBytes(dir / "self.lzh", archive);
#ifndef _WIN32
        if (c.member == "alias.lzh") {
            // alias.lzh is the same file as self.lzh under another name, so comparing names alone
            // would not refuse it.
            ASSERT_EQ(link((dir / "self.lzh").c_str(), (dir / "alias.lzh").c_str()), 0);
        }
#endif
        bool asked = false;
        const int code =
            RunUnlhaCommand(std::string("e ") + c.switches + "\"" + (dir / "self.lzh") + "\" \"" + dir.Path() + "\"",
                            [&](const std::string&) { return asked = true; });
        EXPECT_EQ(code, kLhaSameAsArchive) << c.what;
        EXPECT_FALSE(asked) << c.what;
        // The archive must come through byte for byte, while other.txt is still extracted.
        EXPECT_EQ(ReadFileBytes(dir / "self.lzh"), archive) << c.what;
        EXPECT_EQ(ReadFileBytes(dir / "other.txt"), ToBytes("fine")) << c.what;
    }
}

#ifndef _WIN32
TEST(LhaHostileArchive, APlantedLinkIsReplacedNeverFollowed) {
    Sandbox box;
    // out must exist before the planted link is made inside it.
    MakeDirectory(box.dir / "out");
    MakeDirectory(box.dir / "elsewhere");
    WriteFileBytes(box.dir / "elsewhere/target.txt", ToBytes("precious"));
    ASSERT_EQ(symlink((box.dir / "elsewhere/target.txt").c_str(), (box.dir / "out/a.txt").c_str()), 0);
    // Without -o the existing entry is kept and kLhaMoreFresh is reported.
    EXPECT_EQ(box.Extract(ArchiveBytes({Member("a.txt", "replacement")})), kLhaMoreFresh);
    EXPECT_EQ(box.Extract(ArchiveBytes({Member("a.txt", "replacement")}), "-o "), kLhaOk);
    // With -o the link itself is replaced by a new file; its target keeps "precious".
    EXPECT_EQ(ReadFileBytes(box.dir / "elsewhere/target.txt"), ToBytes("precious"));
    EXPECT_EQ(ReadFileBytes(box.dir / "out/a.txt"), ToBytes("replacement"));
}
#endif

// Random damage to valid archives: never a crash (the sanitizer build watches memory), never a
// file outside the folder, never a temporary file left behind.
TEST(LhaHostileArchive, RandomlyDamagedArchivesAreHandled) {
    HandMember packed;
    Lh5Member("text.txt", TextBytes(30000, 5), &packed);
    const Bytes original = ArchiveBytes({Member("stored.txt", "stored member", 1), packed});
    // A fixed seed makes the 150 rounds the same on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 150; ++round) {
        Bytes damaged = original;
        const int hits = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < hits; ++k)
            damaged[rng() % damaged.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
        // About one round in five also cuts the archive to a random shorter length, possibly zero.
        if (rng() % 5 == 0) damaged.resize(rng() % damaged.size());
        Sandbox box;
        // The result code is ignored; only what is left on disk is checked.
        box.Extract(damaged, "-o ");
        EXPECT_EQ(box.Outside(), kOnlyArchiveAndFolder) << round;
        for (const std::string& name : box.Inside())
            EXPECT_EQ(name.rfind("~lh", 0), std::string::npos) << round;
    }
}

}  // namespace
}  // namespace kagiroku::test
