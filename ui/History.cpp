// History lists: most recent name first, at most a given number of entries.
#include "ui/History.h"

#include "engine/text/WideText.h"

namespace kagiroku {

static int FindHistoryEntry(const MainWindow& window, Field box, const std::string& text) {
    const int count = window.ListCount(box);
    for (int i = 0; i < count; ++i) {
        // Equal without regard to letter case, under the user's locale on Windows.
        if (SameTextIgnoringCase(window.ListItem(box, i), text)) return i;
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
