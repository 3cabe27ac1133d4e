// Format 1's stored names: Shift-JIS (CP932) bytes under the stored-name rule.
#pragma once

#include <string>

namespace kagiroku {

// A format-1 stored name is safe to write or restore when it meets the
// stored-name rule (engine/format/StoredName.h) on every system: well-formed
// Shift-JIS, no "\", "/" or ":" outside double-byte characters, no control
// byte (0x00..0x1F, 0x7F), not "." or "..", no trailing dot or space, and no
// Windows device name (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, CONIN$,
// CONOUT$, also with an extension).
bool IsSafeStoredName(const std::string& cp932Name);

}  // namespace kagiroku
