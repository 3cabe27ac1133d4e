// Runs one Unlha command line ("u" or "e") and gives its result code.
#pragma once
#include <string>
#include <vector>

#include "lha/ExtractCommand.h"
#include "lha/Progress.h"

namespace kagiroku {

// `ask` is put to the user before "e" replaces an existing file (unless -o is given); without it
// existing files are kept. `progress`, when given, hears how far the command is and may stop it
// (kLhaCancelled, its temporary files removed). `notes`, when given, receives the members "e"
// left out. Never throws.
int RunUnlhaCommand(const std::string& line, const ReplaceQuestion& ask, const LhaProgressCallback& progress = {},
                    std::vector<MemberNote>* notes = nullptr);

// The same, unless a command is running already (also through `ask` or `progress`): then
// kLhaAlreadyRunning.
int RunUnlhaCommandExclusive(const std::string& line, const ReplaceQuestion& ask,
                             const LhaProgressCallback& progress = {}, std::vector<MemberNote>* notes = nullptr);
bool UnlhaCommandRunning();

}  // namespace kagiroku
