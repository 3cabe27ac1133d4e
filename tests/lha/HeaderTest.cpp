// Member headers: the level-2 header we write, and levels 0, 1 and 2 as other tools write them.
#include <gtest/gtest.h>

#include "LhaTestSupport.h"
#include "lha/FileIo.h"
#include "lha/LhaResult.h"
#include "lha/MemberHeader.h"

namespace kagiroku::test {
namespace {

// Reads the first header of an archive held in memory (through a scratch file).
struct ReadResult {
    // Stays 0 when no LhaError is thrown; otherwise it holds the error's code.
    int code = 0;
    HeaderRead read = HeaderRead::kEnd;
    MemberHeader header;
    // Taken after the read even when it threw, so the tests see exactly how many bytes were
    // consumed.
    uint64_t position = 0;
};

// The bytes go through a scratch file because FileReader reads from a NativeFile.
ReadResult ReadFirst(const Bytes& archive) {
    TempFolder dir;
    WriteFileBytes(dir / "a.lzh", archive);
    NativeFile f;
    f.OpenRead(dir / "a.lzh");
    FileReader in(f);
    ReadResult r;
    // Only LhaError is caught; any other exception leaves the helper and fails the test.
    try {
        r.read = ReadMemberHeader(in, r.header);
    } catch (const LhaError& e) {
        r.code = e.Code();
    }
    r.position = in.Position();
    return r;
}

TEST(LhaMemberHeader, Level2HeadersWeWriteReadBackWithPaddingWhereTheSizeEndsInZero) {
    // With 34 fixed bytes, 222 gives a size of 256 and 478 gives 512, both ending in a zero low
    // byte; 1, 8 and 223 do not.
    for (size_t nameLength : {1u, 8u, 222u, 223u, 478u}) {  // 34 + 222 = 256 needs the padding byte
        MemberHeader h;
        std::copy_n("-lh5-", 5, h.method);
        h.name = std::string(nameLength, 'n');
        h.dataSize = 1234;
        h.originalSize = 99999;
        h.modified = 1700000000;
        h.fileCrc = 0xBEEF;
        h.osId = 'U';
        const std::vector<uint8_t> bytes = MakeLevel2Header(h);
        // A header whose first byte is 0 would be read as the end of the archive, as the last
        // check of DamageIsTellableApart shows.
        EXPECT_NE(bytes[0], 0) << nameLength;
        const ReadResult r = ReadFirst(Bytes(bytes.begin(), bytes.end()));
        ASSERT_EQ(r.code, 0) << nameLength;
        EXPECT_EQ(r.header.name, h.name);
        EXPECT_EQ(r.header.dataSize, 1234u);
        EXPECT_EQ(r.header.originalSize, 99999u);
        EXPECT_EQ(r.header.modified, 1700000000);
        EXPECT_EQ(r.header.fileCrc, 0xBEEF);
        // headerSize includes any padding byte, and the reader stops right after it.
        EXPECT_EQ(r.header.headerSize, bytes.size());
        EXPECT_EQ(r.position, bytes.size());
    }
}

TEST(LhaMemberHeader, ReadsLevelsZeroOneAndTwo) {
    for (int level : {0, 1, 2}) {
        HandMember m = StoredMember("file.txt", ToBytes("hello"), level);
        // Level 0 carries no directory header, so it stays empty; 0xFF is the separator byte
        // between directory parts.
        m.directory = level == 0 ? "" : std::string("dir\xFFsub");
        const Bytes archive = ArchiveBytes({m});
        const ReadResult r = ReadFirst(archive);
        ASSERT_EQ(r.code, 0) << level;
        EXPECT_EQ(r.header.level, level);
        EXPECT_EQ(r.header.name, "file.txt");
        EXPECT_EQ(r.header.directory, m.directory);
        EXPECT_EQ(r.header.dataSize, 5u) << "level 1 counts the extended headers in its packed size";
        EXPECT_EQ(r.header.originalSize, 5u);
        EXPECT_EQ(r.header.fileCrc, Crc16Of(ToBytes("hello")));
        // headerSize is the offset of the member data, whose first byte is the 'h' of "hello".
        EXPECT_EQ(archive[r.header.headerSize], 'h') << "data follows the header";
    }
}

TEST(LhaMemberHeader, DamageIsTellableApart) {
    // Level 1 is guarded by a sum and level 2 by a CRC; spoiling either must give kLhaHeaderCrc.
    HandMember badSum = StoredMember("a", ToBytes("x"), 1);
    badSum.breakHeaderCrc = true;
    HandMember badCrc = StoredMember("a", ToBytes("x"), 2);
    badCrc.breakHeaderCrc = true;
    Bytes level3 = HeaderBytes(StoredMember("a", ToBytes("x"), 2));
    // Byte 20 holds the header level; this reader reports level 3 as broken.
    level3[20] = 3;
    Bytes cut = HeaderBytes(StoredMember("abcdef", ToBytes("x"), 2));
    // Dropping the last 4 bytes leaves a header shorter than its declared size.
    cut.resize(cut.size() - 4);
    Bytes chainPastEnd = HeaderBytes(StoredMember("a", ToBytes("x"), 2));
    chainPastEnd[24] = 0xF0;  // the first extended header claims more than the header holds

    const struct {
        const char* what;
        Bytes bytes;
        int code;
    } cases[] = {
        {"level-1 sum", HeaderBytes(badSum), kLhaHeaderCrc},
        {"level-2 CRC", HeaderBytes(badCrc), kLhaHeaderCrc},
        {"level 3", level3, kLhaHeaderBroken},
        {"cut short", cut, kLhaHeaderBroken},
        {"extended header past the end", chainPastEnd, kLhaHeaderBroken},
        {"no archive", ToBytes("MZ\x90 this is a program, not an archive......."), kLhaNotArchive},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadFirst(c.bytes).code, c.code) << c.what;
    // A single zero byte is the end mark, read as kEnd without an error.
    EXPECT_EQ(ReadFirst(Bytes{0}).read, HeaderRead::kEnd);
}

TEST(LhaMemberHeader, DirectoriesAndLinksAreRecognised) {
    HandMember dir = StoredMember("d", {}, 2);
    dir.method = "-lhd-";
    HandMember link = StoredMember("l", {}, 2);
    // 0120000 is the symbolic-link file type and 0100000 the regular-file type in the Unix mode
    // bits.
    link.unixMode = 0120777;
    HandMember plain = StoredMember("f", ToBytes("x"), 2);
    plain.unixMode = 0100644;
    EXPECT_TRUE(ReadFirst(HeaderBytes(dir)).header.IsDirectoryOrLink());
    EXPECT_TRUE(ReadFirst(HeaderBytes(link)).header.IsDirectoryOrLink());
    EXPECT_FALSE(ReadFirst(HeaderBytes(plain)).header.IsDirectoryOrLink());
}

}  // namespace
}  // namespace kagiroku::test
