// History lists: most recent name first, at most a given number of entries.
#include "ui/History.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "engine/FileNames.h"
#include "engine/WideText.h"

namespace kagiroku {

bool SameHistoryText(const std::string& a, const std::string& b) {
#ifdef _WIN32
    const std::wstring wa = Wide(a), wb = Wide(b);
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(), static_cast<int>(wa.size()), wb.data(),
                          static_cast<int>(wb.size())) == CSTR_EQUAL;
#else
    return LowerAscii(a) == LowerAscii(b);
#endif
}

static int FindHistoryEntry(const MainWindow& window, Field box, const std::string& text) {
    const int count = window.ListCount(box);
    for (int i = 0; i < count; ++i) {
        if (SameHistoryText(window.ListItem(box, i), text)) return i;
    }
    return -1;
}

bool AddToHistory(MainWindow& window, Field box, const std::string& text, int maximum) {
    const int found = FindHistoryEntry(window, box, text);
    if (found < 0) {
        window.ListInsert(box, 0, text);
        const int count = window.ListCount(box);
        if (count > maximum) window.ListDelete(box, count - 1);
    } else {
        window.ListMove(box, found, 0);
    }
    window.ListSelectFirst(box);
    return found < 0;
}

}  // namespace kagiroku
