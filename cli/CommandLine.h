// The command line's words: which command, its options and its one operand.
#pragma once

#include <string>

#include "app/Containers.h"
#include "app/PasswordGenerator.h"

namespace kagiroku {
namespace cli {

enum class Command { Encrypt, Decrypt, Check, Info, Genpass, Help, Version };

struct Options {
    Command command = Command::Help;
    bool help = false;            // -h, --help
    bool makeExecutable = false;  // encrypt -x, --exe
    bool force = false;           // -f, --force
    bool compress = false;        // encrypt -z, --compress
    bool deleteSource = false;    // encrypt --delete-source
    bool extract = false;         // decrypt --extract
    bool hasOutput = false;       // encrypt -o OUT, decrypt -o PATH ("-": standard output)
    std::string output;
    int format = 2;                  // encrypt --format 1|2
    int kdfCost = DefaultKdfCost();  // encrypt --kdf-cost LOGN, scrypt's N = 2^LOGN
    bool hasName = false;            // encrypt --name NAME: the stored name for standard input
    std::string name;
    bool hasPasswordFile = false;  // --password-file FILE
    std::string passwordFile;
    std::string operand;                 // SOURCE or CONTAINER ("-": standard input)
    int length = PasswordLengthDefault;  // genpass -n LEN, 4 to 255
    bool symbols = false;                // genpass --symbols
    bool digits = false;                 // genpass --digits
    bool upper = false;                  // genpass --upper
};

// Parses argv. Usage errors raise Failure with ExitUsage.
Options ParseCommandLine(int argc, char** argv);

// The help text of a command (Command::Help: the program's overview).
std::string HelpText(Command command);

}  // namespace cli
}  // namespace kagiroku
