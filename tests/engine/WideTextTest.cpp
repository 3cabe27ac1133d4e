// UTF-8 and UTF-16, the two forms of the program's text: every name Windows holds survives the
// way through UTF-8 and back, and bytes that are no UTF-8 never vanish silently.
#include <gtest/gtest.h>

#include "engine/text/TextCodec.h"
#include "engine/text/WideText.h"

namespace kagiroku {
namespace {

struct WideCase {
    std::string utf8;
    std::u16string utf16;
};

TEST(WideText, ConvertsBothWays) {
    const WideCase cases[] = {
        {"", u""},
        {"a.txt", u"a.txt"},
        {"café.txt", u"caf\u00E9.txt"},
        {"日本.txt", u"\u65E5\u672C.txt"},
        {"\xF0\x9F\x98\x80.txt", u"\U0001F600.txt"},  // a surrogate pair
        {"ﾊﾟｽ", u"\uFF8A\uFF9F\uFF7D"},
    };
    for (const WideCase& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.utf8;
    }
}

// A lone surrogate is a name Windows allows: it is kept (as three bytes that no UTF-8 reader
// takes, so format 2 refuses to store it) and comes back as it was.
TEST(WideText, LoneSurrogatesComeBack) {
    for (const std::u16string& name :
         {std::u16string(u"a") + char16_t(0xD800) + u"b", std::u16string(1, char16_t(0xDC01)) + u".txt",
          std::u16string(u"x") + char16_t(0xDBFF)}) {
        const std::string utf8 = Utf16ToUtf8(name);
        EXPECT_EQ(Utf8ToUtf16(utf8), name);
        EXPECT_FALSE(IsValidUtf8(utf8));
        std::string stored;
        EXPECT_FALSE(ToUtf8Text(utf8, stored));
    }
}

// Bytes that start no well-formed sequence become U+FFFD one by one, never nothing.
TEST(WideText, BrokenBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\x83\x5C"), u"a\uFFFD\\");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");                      // an overlong "/"
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
}

// Format 1 keeps Shift-JIS: the platform's text converts to it strictly (no look-alikes) and back.
TEST(WideText, ShiftJisForFormatOne) {
    std::string cp932, back;
    ASSERT_TRUE(ToContainerText("日本ﾊﾟｽ.txt", cp932));
    EXPECT_EQ(cp932, "\x93\xFA\x96\x7B\xCA\xDF\xBD.txt");
    ASSERT_TRUE(FromContainerText(cp932, back));
    EXPECT_EQ(back, "日本ﾊﾟｽ.txt");
    for (const char* outside : {"café", "这个", "\xF0\x9F\x98\x80", "\xED\xA0\x80"})
        EXPECT_FALSE(ToContainerText(outside, cp932)) << outside;
}

}  // namespace
}  // namespace kagiroku
