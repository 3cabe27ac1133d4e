// The command line's words: which command, its options and its one operand.
#pragma once

#include <string>

namespace kagiroku {
namespace cli {

enum class Command { Encrypt, Decrypt, Check, Info, Help, Version };

struct Options {
    Command command = Command::Help;
    bool help = false;             // -h, --help
    bool makeExecutable = false;   // encrypt -x, --exe
    bool force = false;            // -f, --force
    bool hasOutput = false;        // encrypt -o OUT
    std::string output;
    bool hasPasswordFile = false;  // --password-file FILE
    std::string passwordFile;
    std::string operand;           // SOURCE or CONTAINER
};

// Parses argv. Usage errors raise Failure with ExitUsage.
Options ParseCommandLine(int argc, char** argv);

// The help text of a command (Command::Help: the program's overview).
std::string HelpText(Command command);

}  // namespace cli
}  // namespace kagiroku
