// The release date and version of the program, as the about panel shows them.
#pragma once

#include <string>

namespace kagiroku {

// "Version 1.15   Release 2024.12.13": the numbers come from the build.
std::string ReleaseLine();

}  // namespace kagiroku
