// History lists: the recently used names in the drop-down lists of the boxes.
#pragma once

#include <string>

#include "ui/MainWindow.h"

namespace kagiroku {

// The length every caller here passes as the maximum.
constexpr int HistoryMaximum = 10;

// Puts text at the top of the box's list: an entry equal to it without regard
// to letter case moves up as stored; otherwise text is inserted and, when the
// list then holds more than maximum entries, its last entry is deleted (one
// at most). Then the first entry is selected. True when the text was new.
bool AddToHistory(MainWindow& window, Field box, const std::string& text, int maximum);

}  // namespace kagiroku
