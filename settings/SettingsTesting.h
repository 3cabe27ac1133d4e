// The settings store's hook for tests and the fuzzers' tools, apart from the
// program's own calls: the program path the settings file is found from.
#pragma once

#include <string>

namespace kagiroku {

// The settings file and the program's section are then taken from this path
// instead of the program's own ("" returns to the real one).
void OverrideProgramPath(const std::string& programPath);

}  // namespace kagiroku
