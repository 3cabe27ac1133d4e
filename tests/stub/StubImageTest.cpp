// The stub image as the program carries it: the resource DAT1, written out
// byte for byte; an MZ program whose header covers the MS-DOS part alone and
// points at the PE header of the Windows console program behind it.
#include <gtest/gtest.h>

#include <cstddef>

#include "StubTestFiles.h"
#include "engine/format1/Container.h"
#include "engine/files/LinkedResource.h"
#include "tests/support/TwoStepWriter.h"

namespace kagiroku::stubtest {
namespace {

uint32_t Number(const std::string& bytes, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}
uint32_t Word(const std::string& bytes, size_t at) { return Number(bytes, at, 2); }
uint32_t Long(const std::string& bytes, size_t at) { return Number(bytes, at, 4); }

TEST(StubImageTest, Dat1IsTheBuiltImageAndTheDosHeaderCoversItsOwnPartAlone) {
    const std::string image = StubImage();
    std::size_t size = 0;
    const unsigned char* linked = kagiroku_linked_resource("DAT1", &size);
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(image == std::string(reinterpret_cast<const char*>(linked), size));

    ASSERT_GE(image.size(), 64u);
    EXPECT_LT(image.size(), 65536u);
    EXPECT_EQ(image.substr(0, 2), "MZ");
    const uint32_t lastPage = Word(image, 2), pages = Word(image, 4);
    const uint32_t dosSize = (pages - (lastPage ? 1 : 0)) * 512 + lastPage;
    EXPECT_EQ(Word(image, 6), 0u);  // no relocations
    EXPECT_EQ(Word(image, 8) * 16u, 64u);
    EXPECT_EQ(Word(image, 0x18), 0x40u);
    // The PE header follows the MS-DOS part at the next 8 bytes.
    const uint32_t pe = Long(image, 0x3C);
    EXPECT_EQ(pe, (dosSize + 7) & ~7u);
    ASSERT_LT(pe + 0xF8u, image.size());
    EXPECT_EQ(image.substr(pe, 4), std::string("PE\0\0", 4));
}

TEST(StubImageTest, TheWindowsPartIsAConsoleProgramOnKernel32ThatEndsWithTheImage) {
    const std::string image = StubImage();
    const uint32_t pe = Long(image, 0x3C);
    ASSERT_LT(pe + 0xF8u + 2 * 40u, image.size());
    EXPECT_EQ(Word(image, pe + 4), 0x14Cu);     // i386
    EXPECT_TRUE(Word(image, pe + 22) & 0x20u);  // large addresses: scrypt's 1 GiB fits
    const uint32_t sections = Word(image, pe + 6);
    const uint32_t optional = pe + 24;
    EXPECT_EQ(Word(image, optional), 0x10Bu);   // PE32
    EXPECT_EQ(Word(image, optional + 68), 3u);  // console
    const uint32_t imageBase = Long(image, optional + 28);
    const uint32_t fileAlign = Long(image, optional + 36);
    // Every section's bytes lie in the image, and the last one ends it: the
    // container behind the image is never mapped.
    uint32_t end = Long(image, optional + 60);  // the headers
    const uint32_t table = optional + Word(image, pe + 20);
    for (uint32_t i = 0; i < sections; ++i) {
        const uint32_t entry = table + 40 * i;
        const uint32_t raw = Long(image, entry + 16), at = Long(image, entry + 20);
        EXPECT_EQ(at, end) << i;
        EXPECT_EQ(at % fileAlign, 0u) << i;
        end = at + raw;
    }
    EXPECT_EQ(end, image.size());

    // It imports from kernel32 alone: bcrypt.dll (format 2) is loaded from the
    // system folder by its full path, never found beside the container.
    const uint32_t importRva = Long(image, optional + 104);
    const auto fileOffset = [&](uint32_t rva) {
        for (uint32_t i = 0; i < sections; ++i) {
            const uint32_t entry = table + 40 * i;
            const uint32_t va = Long(image, entry + 12), raw = Long(image, entry + 16);
            if (rva >= va && rva < va + raw) return rva - va + Long(image, entry + 20);
        }
        ADD_FAILURE() << "RVA " << rva << " outside the sections";
        return 0u;
    };
    ASSERT_NE(importRva, 0u);
    EXPECT_NE(imageBase, 0u);
    const uint32_t directory = fileOffset(importRva);
    EXPECT_EQ(image.c_str() + fileOffset(Long(image, directory + 12)), std::string("KERNEL32.dll"));
    EXPECT_EQ(Long(image, directory + 20 + 12), 0u);  // the list ends after it

    // Its one resource, the manifest (type 24, name 1), asks for no elevation:
    // the resource tree is followed down from the root, one entry per level.
    const uint32_t root = fileOffset(Long(image, optional + 112));
    uint32_t entry = root;
    for (const uint32_t id : {24u, 1u}) {
        ASSERT_EQ(Word(image, entry + 14), 1u);
        EXPECT_EQ(Long(image, entry + 16), id);
        const uint32_t next = Long(image, entry + 20);
        ASSERT_TRUE(next & 0x80000000u);
        entry = root + (next & 0x7FFFFFFFu);
    }
    ASSERT_EQ(Word(image, entry + 14), 1u);
    const uint32_t data = root + Long(image, entry + 20);
    const std::string manifest = image.substr(fileOffset(Long(image, data)), Long(image, data + 4));
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("</assembly>"), manifest.size() - 13);
}

TEST(StubImageTest, OtherResourceNamesFindNothing) {
    std::size_t size = 7;
    EXPECT_EQ(kagiroku_linked_resource("DAT2", &size), nullptr);
    test::TempFolder dir("stub-resource");
    EXPECT_EQ(ExtractResourceToFile((dir / "x"), "DAT2"), 0);
    EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
}  // namespace kagiroku::stubtest
