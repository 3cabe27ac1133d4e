// The image's size by its own headers and what an executable container's end
// says about a cut, bytes appended or a changed trailer, on images made here.
#include <gtest/gtest.h>

#include <string>

#include "engine/format/ImageBounds.h"
#include "tests/support/TestSupport.h"

namespace {

void PutLe(std::string& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Its image ends at 2560 (tests/support).
std::string Image() { return kagiroku::test::PeImage(); }

// The image, a container behind it ("KagiRoku" and some bytes), the trailer.
std::string Executable(const std::string& image, const std::string& magic = "KagiRoku") {
    std::string file = image + magic + std::string(300, '\x11');
    file += static_cast<char>(image.size() & 0xFF);
    file += static_cast<char>(image.size() >> 8);
    return file;
}

int ReadFrom(void* context, uint64_t offset, unsigned char* bytes, uint32_t n) {
    const std::string& file = *static_cast<const std::string*>(context);
    if (offset > file.size() || file.size() - offset < n) return 0;
    file.copy(reinterpret_cast<char*>(bytes), n, offset);
    return 1;
}

struct End {
    int kind;
    uint64_t at, count;
};

End Judge(const std::string& file) {
    uint32_t image = 0;
    End end{};
    end.kind = kr_executable_end(ReadFrom, const_cast<std::string*>(&file), file.size(), &image, &end.at, &end.count);
    return end;
}

TEST(ImageBounds, TheImagesSizeIsTheEndOfTheLastSectionsRawData) {
    std::string image = Image();
    EXPECT_EQ(kr_image_size(ReadFrom, &image), 2560u);
    const struct {
        const char* what;
        size_t at;
        std::string bytes;
    } broken[] = {
        {"no MZ", 0, "ZM"},
        {"no PE signature", 64, "PX"},
        {"PE header beyond 64 KiB", 0x3C, std::string("\xF0\xFF\x00\x00", 4)},
        {"no sections", 64 + 6, std::string("\0\0", 2)},
        {"raw data beyond 64 KiB", 64 + 24 + 224 + 80 + 20, std::string("\x00\xFF\x00\x00", 4)},
    };
    for (const auto& b : broken) {
        std::string changed = Image();
        changed.replace(b.at, b.bytes.size(), b.bytes);
        EXPECT_EQ(kr_image_size(ReadFrom, &changed), 0u) << b.what;
    }
    // An MS-DOS program alone (a stub of another make) gives no size.
    std::string dos(6848, '\0');
    dos.replace(0, 2, "MZ");
    EXPECT_EQ(kr_image_size(ReadFrom, &dos), 0u);
}

TEST(ImageBounds, TheEndTellsACutBytesAppendedOrAChangedTrailer) {
    const std::string whole = Executable(Image());
    const uint64_t size = whole.size();
    const struct {
        const char* what;
        std::string file;
        End expected;
    } cases[] = {
        {"in place", whole, {KR_END_IN_PLACE, 0, 0}},
        {"format 2's magic", Executable(Image(), "KAGIROKU"), {KR_END_IN_PLACE, 0, 0}},
        {"cut by 1", whole.substr(0, size - 1), {KR_END_CUT, size - 1, 0}},
        {"cut by 2", whole.substr(0, size - 2), {KR_END_CUT, size - 2, 0}},
        {"cut by 200", whole.substr(0, size - 200), {KR_END_CUT, size - 200, 0}},
        {"nothing behind the image", Image() + "Kagi", {KR_END_CUT, 2564, 0}},
        {"1 appended", whole + "Z", {KR_END_APPENDED, size, 1}},
        {"100 appended", whole + std::string(100, 'Z'), {KR_END_APPENDED, size, 100}},
        {"510 appended", whole + std::string(510, 'Z'), {KR_END_APPENDED, size, 510}},
        // Further back the trailer is not looked for: a two-byte value found
        // there by chance would name a wrong place.
        {"511 appended", whole + std::string(511, 'Z'), {KR_END_CUT, size + 511, 0}},
        // The image's size is 2560 (0x0A00): a low byte of 0 tells nothing,
        // so a changed high byte reads as a cut.
        {"trailer's high byte changed", whole.substr(0, size - 1) + "\x7F", {KR_END_CUT, size, 0}},
        {"trailer's low byte changed",
         whole.substr(0, size - 2) + "\x01" + whole.substr(size - 1),
         {KR_END_CHANGED, size - 2, 0}},
        {"magic changed, trailer in place", Executable(Image(), "KagiRokX"), {KR_END_CHANGED, 2560 + 7, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const End end = Judge(c.file);
        EXPECT_EQ(end.kind, c.expected.kind);
        if (c.expected.kind != KR_END_IN_PLACE) {
            EXPECT_EQ(end.at, c.expected.at);
        }
        EXPECT_EQ(end.count, c.expected.count);
    }
}

// Behind an image whose headers give no size, or with no container at their
// end (a stub with data of its own behind its sections), the trailer decides.
TEST(ImageBounds, AStubOfAnotherMakeGoesByItsTrailer) {
    std::string dos(6848, '\0');
    dos.replace(0, 2, "MZ");
    EXPECT_EQ(Judge(Executable(dos) + "tail").kind, KR_END_UNKNOWN);
    std::string overlay = Image() + std::string(16, '\0');
    std::string file = Executable(overlay);
    EXPECT_EQ(Judge(file).kind, KR_END_UNKNOWN);
    EXPECT_EQ(Judge(file + "xyz").kind, KR_END_UNKNOWN);
}

// An image whose size has a low byte other than 0: either trailer byte
// changed is told.
TEST(ImageBounds, BothTrailerBytesAreToldWhereTheLowByteIsNotZero) {
    const std::string image = Image() + std::string(0x34, '\0');  // raw data grown by hand: 2612 = 0x0A34
    std::string grown = image;
    const size_t table = 64 + 24 + 224;
    PutLe(grown, table + 80 + 16, 1536 + 0x34, 4);
    const std::string whole = Executable(grown);
    const uint64_t size = whole.size();
    EXPECT_EQ(Judge(whole).kind, KR_END_IN_PLACE);
    const End high = Judge(whole.substr(0, size - 1) + "\x7F");
    EXPECT_EQ(high.kind, KR_END_CHANGED);
    EXPECT_EQ(high.at, size - 1);
    const End low = Judge(whole.substr(0, size - 2) + "\x35" + whole.substr(size - 1));
    EXPECT_EQ(low.kind, KR_END_CHANGED);
    EXPECT_EQ(low.at, size - 2);
}

}  // namespace
