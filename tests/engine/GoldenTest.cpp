// Checked-in containers that every build must write byte for byte, and read back.
#include "ContainerFixture.h"
#include "engine/files/FileNames.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku {
namespace {

using test::Bytes;

struct Golden {
    const char* file;    // in tests/engine/golden
    const char* source;  // the encrypted file's name (a UTF-8 literal: CP932 in the Windows build)
    const char* password;
    std::size_t size;
    std::size_t stubSize;  // 0 for a plain container
};

// A Japanese name with trail bytes 0x5C (ソ, 表) and a 9-byte password of
// half-width and double-byte characters (KeyCheck folded, last block folded);
// then an executable container with a small stand-in stub.
const Golden goldens[] = {
    {"secret.&xt", "秘密ソ表.txt", "ﾊﾟｽﾜｰﾄﾞ鍵", 10243, 0},
    {"small.exe", "small.dat", "Kagi1234", 300, 100},
};

std::string GoldenPath(const char* file) { return std::string(KAGIROKU_GOLDEN_DIR) + "/" + file; }

TEST(Golden, EveryBuildWritesTheSameBytes) {
    for (const auto& g : goldens) {
        SCOPED_TRACE(g.file);
        test::TempFolder dir;
        test::WriteFileBytes(dir / g.source, test::PatternBytes(g.size, 2024));
        std::string stub;
        if (g.stubSize > 0) {
            stub = dir / "_#_.~@@";
            test::WriteFileBytes(stub, test::StandInStub(g.stubSize));
        }
        const std::string output = dir / g.file;
        ASSERT_EQ(EncryptBody(dir / g.source, BodyTempPath(output), g.password).size, static_cast<int32_t>(g.size));
        ASSERT_GT(WriteContainer(stub, BodyTempPath(output), output, dir / g.source, g.password).size, 0);
        EXPECT_EQ(test::ReadFileBytes(output), test::ReadFileBytes(GoldenPath(g.file)));
    }
}

TEST(Golden, EveryBuildRestoresTheGoldenFiles) {
    for (const auto& g : goldens) {
        SCOPED_TRACE(g.file);
        test::TempFolder dir;
        test::WriteFileBytes(dir / g.file, test::ReadFileBytes(GoldenPath(g.file)));
        const EngineResult restored = DecryptContainer(dir / g.file, g.password);
        ASSERT_EQ(restored.size, static_cast<int64_t>(g.size));
        EXPECT_EQ(restored.outputPath, dir / g.source);
        EXPECT_EQ(test::ReadFileBytes(restored.outputPath), test::PatternBytes(g.size, 2024));
    }
}

// The Windows build embeds this file as its stand-in DAT1; it must stay the image the tests expect.
TEST(Golden, StandInStubFileMatchesTheTestImage) {
    EXPECT_EQ(test::ReadFileBytes(GoldenPath("standin_stub.bin")), test::StandInStub());
}

}  // namespace
}  // namespace kagiroku
