// The stub image as the program carries it: the resource DAT1, written out
// byte for byte, an MZ program whose header covers the image alone.
#include <gtest/gtest.h>

#include <cstddef>

#include "StubTestFiles.h"
#include "engine/Container.h"

extern "C" const unsigned char* kagiroku_linked_resource(const char* name, std::size_t* size);

namespace kagiroku::stubtest {
namespace {

unsigned Word(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

TEST(StubImageTest, Dat1IsTheBuiltImageAndItsHeaderCoversItAlone) {
    const std::string image = StubImage();
    std::size_t size = 0;
    const unsigned char* linked = kagiroku_linked_resource("DAT1", &size);
    ASSERT_NE(linked, nullptr);
    EXPECT_TRUE(image == std::string(reinterpret_cast<const char*>(linked), size));

    ASSERT_GE(image.size(), 32u);
    EXPECT_LT(image.size(), 65536u);
    EXPECT_EQ(image.substr(0, 2), "MZ");
    const unsigned lastPage = Word(image, 2), pages = Word(image, 4);
    EXPECT_EQ((pages - (lastPage ? 1 : 0)) * 512 + lastPage, image.size());
    EXPECT_EQ(Word(image, 6), 0u);  // no relocations
    EXPECT_EQ(Word(image, 8) * 16u, 32u);
}

TEST(StubImageTest, OtherResourceNamesFindNothing) {
    std::size_t size = 7;
    EXPECT_EQ(kagiroku_linked_resource("DAT2", &size), nullptr);
    TempDir dir("resource");
    EXPECT_EQ(ExtractResourceToFile((dir / "x").string(), "DAT2"), 0);
    EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
}  // namespace kagiroku::stubtest
