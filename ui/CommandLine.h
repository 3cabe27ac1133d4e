// The window program's command line: file names to open, or, as the whole line, a switch that puts the
// program's Explorer entries in place or takes them away.
#pragma once

#include <string>
#include <vector>

namespace kagiroku {

struct CommandLine {
    enum class Action { OpenFiles, Register, Unregister };
    Action action = Action::OpenFiles;
    // No message box: the exit status alone tells.
    bool quiet = false;
    // For OpenFiles: every argument, in order.
    std::vector<std::string> files;
};

// "/register" or "/unregister", alone or with "/quiet" (either order, any letter case), is a switch; any other
// line, one that also names a file included, is file names, since a file may be called "/register".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace kagiroku
