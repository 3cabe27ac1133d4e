// The window program's command line: a switch only as the whole line, file names otherwise.
#include <gtest/gtest.h>

#include "ui/CommandLine.h"

namespace kagiroku {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, SwitchesOnlyAsTheWholeLine) {
    // Each case gives the arguments, the action expected and whether quiet is expected.
    const struct {
        std::vector<std::string> args;
        Action action;
        bool quiet;
    } cases[] = {
        {{"/register"}, Action::Register, false},
        {{"/unregister"}, Action::Unregister, false},
        {{"/register", "/quiet"}, Action::Register, true},
        {{"/quiet", "/unregister"}, Action::Unregister, true},
        {{"/REGISTER", "/Quiet"}, Action::Register, true},
        // Anything more, or anything else, is file names, each kept as given.
        {{}, Action::OpenFiles, false},
        {{"/quiet"}, Action::OpenFiles, false},
        {{"/quiet", "/quiet"}, Action::OpenFiles, false},
        {{"/register", "/unregister"}, Action::OpenFiles, false},
        {{"/register", "a.txt"}, Action::OpenFiles, false},
        {{"a.txt", "/register"}, Action::OpenFiles, false},
        {{"/register", "/quiet", "/quiet"}, Action::OpenFiles, false},
        {{"register"}, Action::OpenFiles, false},
        {{"-register"}, Action::OpenFiles, false},
        {{"/register "}, Action::OpenFiles, false},
        {{"C:\\data\\plan.txt", "notes.&xt"}, Action::OpenFiles, false},
    };
    // The switches are matched regardless of case, as "/REGISTER" shows, but only exactly, so
    // "/register " with a trailing space is a file name.
    for (const auto& c : cases) {
        // Prints the arguments, so a failure shows which case it came from.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.quiet, c.quiet);
        // For OpenFiles every argument must come back unchanged and in order, switches included. A
        // switch line carries no file names at all.
        EXPECT_EQ(line.files, c.action == Action::OpenFiles ? c.args : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace kagiroku
