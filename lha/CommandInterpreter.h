// Runs one Unlha command line ("u" or "e") and gives its result code.
#pragma once
#include <string>

#include "lha/ExtractCommand.h"

namespace kagiroku {

// `ask` is put to the user before "e" replaces an existing file (unless -o is given); without it
// existing files are kept. Never throws.
int RunUnlhaCommand(const std::string& line, const ReplaceQuestion& ask);

// The same, unless a command is running already (also through `ask`): then kLhaAlreadyRunning.
int RunUnlhaCommandExclusive(const std::string& line, const ReplaceQuestion& ask);
bool UnlhaCommandRunning();

}  // namespace kagiroku
