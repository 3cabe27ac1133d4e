// Output-name rule: the table of suggested container names.
#include <gtest/gtest.h>

#include "app/OutputName.h"
#include "engine/files/FilePlatform.h"

namespace kagiroku::test {
namespace {

struct NameCase {
    const char* source;
    const char* plain;
    const char* executable;
};

const std::string Doc = std::string("doc") + os::PathSeparator();

TEST(OutputName, Table) {
    const NameCase cases[] = {
        {"a.txt", "a.&xt", "a.exe"},
        {"page.html", "page.&tml", "page.exe"},
        {"a.c", "a.&", "a.exe"},
        {"README", "README.&", "README.exe"},
        {"x.tar.gz", "x.tar.&z", "x.tar.exe"},
        {"a.", "a.&", "a.exe"},
        // A double-byte character after the dot gives way whole.
        {"a.あb", "a.&b", "a.exe"},
        {"a.あ", "a.&", "a.exe"},
        {"日本語.txt", "日本語.&xt", "日本語.exe"},
        {"表.txt", "表.&xt", "表.exe"},  // trail byte 0x5C in Shift-JIS
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(MakeOutputName(Doc + c.source, false), Doc + c.plain);
        EXPECT_EQ(MakeOutputName(Doc + c.source, true), Doc + c.executable);
    }
}

TEST(OutputName, NoFileNamePartGivesNothing) {
    EXPECT_EQ(MakeOutputName(Doc, false), "");
    EXPECT_EQ(MakeOutputName(Doc, true), "");
    EXPECT_EQ(MakeOutputName("", false), "");
}

}  // namespace
}  // namespace kagiroku::test
