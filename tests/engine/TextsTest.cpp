// Result and error texts, compared byte for byte in Shift-JIS (CP932).
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "engine/Container.h"
#include "engine/IoError.h"
#include "engine/TextCodec.h"

namespace kagiroku {
namespace {

// The CP932 bytes of a text: the text itself in the Windows build, its
// conversion from UTF-8 in the Linux build.
std::string Cp932Hex(const std::string& text) {
    std::string cp932;
    EXPECT_TRUE(ToContainerText(text, cp932));
    return test::Hex(cp932);
}

struct TextCase {
    int32_t code;
    const char* hex;
};

TEST(ContainerErrorText, GivesTheShiftJisTextOfEachCode) {
    const TextCase cases[] = {
        {-1, "cc a7 b2 d9 96 bc 20 83 47 83 89 81 5b 21"},
        {-2, "83 70 83 58 83 8f 81 7c 83 68 20 83 47 83 89 81 5b 21"},
        {-3, "83 54 83 43 83 59 20 83 47 83 89 81 5b 21"},
        {-4, "88 c3 8d 86 89 bb cc a7 b2 d9 82 c5 82 cd 82 c8 82 a2 21"},
        {-5, "8e b8 94 73 82 c5 82 b7 81 49"},
        {-7, "8e b8 94 73 82 c5 82 b7 81 49"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932Hex(ContainerErrorText(c.code)), c.hex) << c.code;
    EXPECT_EQ(ContainerErrorText(0), "");
    EXPECT_EQ(ContainerErrorText(5), "");
}

TEST(IoErrorText, GivesTheShiftJisTextOfEachCode) {
    const TextCase cases[] = {
        {2, "cc a7 b2 d9 82 aa 8c a9 82 c2 82 a9 82 e8 82 dc 82 b9 82 f1"},
        {3, "95 73 90 b3 82 c8 cc a7 b2 d9 96 bc 82 c5 82 b7"},
        {4, "b5 b0 cc df dd 82 b5 82 bd cc a7 b2 d9 82 aa 91 bd 82 b7 82 ac 82 dc 82 b7"},
        {5, "cc a7 b2 d9 82 d6 82 cc b1 b8 be bd 82 aa 8b 91 94 db 82 b3 82 ea 82 dc 82 b5 82 bd"},
        {100, "cc a7 b2 d9 82 cc 96 96 94 f6 88 c8 8d 7e 82 f0 93 c7 82 dd 8d 9e 82 dd 82 dc 82 b5 82 bd"},
        {101, "c3 de a8 bd b8 82 aa 82 a2 82 c1 82 cf 82 a2 82 c5 82 b7"},
        {106, "93 fc 97 cd 92 6c 82 aa 90 94 92 6c 82 c5 82 cd 82 a0 82 e8 82 dc 82 b9 82 f1"},
        // "I/O ｴﾗｰ (%d)" with the code in decimal.
        {32, "49 2f 4f 20 b4 d7 b0 20 28 33 32 29"},
        {-1, "49 2f 4f 20 b4 d7 b0 20 28 2d 31 29"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp932Hex(IoErrorText(c.code)), c.hex) << c.code;
        const IoError error(c.code);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_EQ(std::string(error.what()), IoErrorText(c.code));
    }
}

}  // namespace
}  // namespace kagiroku
