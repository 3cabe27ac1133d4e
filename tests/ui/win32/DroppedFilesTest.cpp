// The system services of the window on their own: a drop of files whose names Shift-JIS cannot
// hold arrives whole and in UTF-8, and a drop is released once.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "engine/text/WideText.h"
#include "ui/win32/Win32Services.h"

namespace kagiroku {
namespace {

// A drop as the shell makes it: DROPFILES, then the names in UTF-16, each ended by a zero, and
// one more zero.
HDROP MakeDrop(const std::vector<std::string>& names) {
    std::wstring list;
    for (const std::string& name : names)
        list += Wide(name) + L'\0';
    list += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(DroppedFiles, NamesOutsideShiftJisArriveWholeInUtf8) {
    const std::vector<std::string> names = {"C:\\書類\\café.txt", "D:\\naïve résumé.pdf", "E:\\这个.txt",
                                            "F:\\\xF0\x9F\x98\x80 " + std::string(300, 'n') + ".txt"};
    Win32DroppedFiles drop(MakeDrop(names));
    ASSERT_EQ(drop.Count(), static_cast<int>(names.size()));
    for (int i = 0; i < drop.Count(); ++i)
        EXPECT_EQ(drop.Name(i), names[static_cast<std::size_t>(i)]);
    drop.Finish();
}

}  // namespace
}  // namespace kagiroku
