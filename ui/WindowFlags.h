// WindowFlags: the check-box flags of the main window as it loads them.
#pragma once

#include <cstdint>

namespace kagiroku {

// Bit 6 of the check-box flags (ChkBFlg): encrypt in the new format (CheckBox7).
constexpr uint8_t NewFormatFlag = 0x40;
// The bits that belong to the window's seven option boxes; bit 7 belongs to
// none and keeps what was loaded.
constexpr uint8_t WindowBoxFlags = 0x7F;

// LoadFlags, and at a first start (no settings file yet) the new format
// ticked, so that new users get the strong format. A settings file written
// before the new format existed has bit 6 clear and keeps format 1 until the
// user ticks it.
void LoadWindowFlags();

}  // namespace kagiroku
