// The window program's command line.
#include "ui/CommandLine.h"

#include <cctype>

namespace kagiroku {
namespace {

// Lowers each byte of arg before an exact comparison, so "/QUIET" matches; name itself must be
// given in lower case.
bool IsSwitch(const std::string& arg, const char* name) {
    std::string lower;
    for (const char c : arg)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == name;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    line.files = args;
    std::vector<std::string> rest = args;
    // With exactly two arguments, one "/quiet" is dropped, the second position checked first:
    // "/register /quiet" leaves {"/register"}.
    if (rest.size() == 2) {
        if (IsSwitch(rest[1], "/quiet"))
            rest.pop_back();
        else if (IsSwitch(rest[0], "/quiet"))
            rest.erase(rest.begin());
    }
    if (rest.size() != 1) return line;
    // True only when a "/quiet" was dropped above, since only that makes rest shorter than args.
    const bool quiet = rest.size() != args.size();
    if (IsSwitch(rest[0], "/register"))
        line.action = CommandLine::Action::Register;
    else if (IsSwitch(rest[0], "/unregister"))
        line.action = CommandLine::Action::Unregister;
    else
        return line;
    line.quiet = quiet;
    // A recognised switch opens no file, so the files copied from args are discarded.
    line.files.clear();
    return line;
}

}  // namespace kagiroku
