// The archive operations on top of the LHA binding: availability, version text, one command line.
#pragma once

#include <string>

namespace kagiroku {

// True if the LHA library can be loaded. No entry point is called.
bool LhaAvailable();

// The library's version as "1.52.03", or "" when the library cannot be loaded.
std::string LhaVersionText();

// Runs "command archive file" through Unlha and returns true on its success.
// `owner` is the window that owns the library's own dialogues (the HWND on
// Windows; nullptr for none). `command` may carry switches ("e -o"). Names that
// contain blanks are put on the command line in double quotes; a name holding a
// double quote cannot be passed and is refused.
bool LhaCommand(void* owner, const std::string& command, const std::string& archive,
                const std::string& file);

}  // namespace kagiroku
