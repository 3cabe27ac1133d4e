// A command through the LHA library with only its success told: the tests'
// shorthand for LhaRunCommand (archiver/Archiver.h), which the program uses.
#pragma once

#include <string>

#include "archiver/Archiver.h"

namespace kagiroku {

// Runs "command archive file" and returns true when the library succeeded.
inline bool LhaCommand(void* owner, const std::string& command, const std::string& archive, const std::string& file) {
    return LhaRunCommand(owner, command, archive, file).outcome == LhaOutcome::Succeeded;
}

}  // namespace kagiroku
