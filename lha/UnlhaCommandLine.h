// The command line given to Unlha: "u [switches] ARCHIVE [FOLDER\] FILE..." and
// "e [switches] ARCHIVE [FOLDER\] [NAME...]".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lha/Methods.h"

namespace kagiroku {

struct UnlhaCommandLine {
    char command = 0;        // 'u' or 'e'
    bool overwrite = false;  // -o: "e" replaces existing files without asking
    // -k<file> (one switch per file): "e" never writes over these files, -o or
    // not; a member whose target is one of them is skipped like one whose
    // target is the archive itself. The caller's other inputs go here.
    std::vector<std::string> keep;
    // -h<N>: "u" writes a new archive into the open file N of the calling process (a descriptor
    // or handle, left open) instead of making one at the archive's name; -1 when not given.
    intptr_t into = -1;
    // -i<N>: "u" reads the one file it adds from the open file N of the calling process (left
    // open); the file named on the line gives the member's name only and is never opened.
    intptr_t from = -1;
    const LhaMethod* method = &kMethodLh5;  // -m5, -m6, -m7: the method "u" compresses with
    std::string archive;
    std::string folder;              // base folder of "u", output folder of "e"; "" is the current folder
    std::vector<std::string> names;  // files to add, or members to extract (none: all)
};

// Splits at blanks and tabs; double quotes group and are dropped, a backslash is an ordinary byte.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Returns 0, or kLhaCommandName for an unknown command or switch or a missing archive or file.
int ParseCommandLine(const std::string& line, UnlhaCommandLine& out);

}  // namespace kagiroku
