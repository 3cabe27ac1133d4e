// The command line's words: which command, its options and its one operand.
#pragma once

#include <string>
#include <vector>

#include "app/Containers.h"
#include "app/PasswordGenerator.h"

namespace kagiroku {
namespace cli {

// genpass's length on the command line, where nothing else sets it: 20
// characters of upper- and lower-case letters and digits, about 119 bits.
constexpr int GenpassLengthDefault = 20;
// genpass --words: from 1 to this many words.
constexpr int GenpassWordsMaximum = 25;  // with their dashes, within a password's 255 bytes

enum class Command { Encrypt, Decrypt, Check, Info, Genpass, Help, Version };

struct Options {
    Command command = Command::Help;
    bool help = false;            // -h, --help
    bool makeExecutable = false;  // encrypt -x, --exe
    bool force = false;           // -f, --force
    bool quiet = false;           // encrypt -q, --quiet: no notes or warnings, only errors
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
    std::string operand;                // SOURCE or CONTAINER ("-": standard input)
    int length = GenpassLengthDefault;  // genpass -n LEN, 4 to 255
    bool lengthGiven = false;
    int words = 0;         // genpass --words N: a passphrase of N words (0: characters)
    bool symbols = false;  // genpass --symbols
    bool digits = false;   // genpass --digits
    bool upper = false;    // genpass --upper
};

// The closest of candidates to word by edit distance (a typo, or the start of
// a longer name), or "" when none is close enough to suggest.
std::string ClosestMatch(const std::string& word, const std::vector<std::string>& candidates);

// Parses argv. Usage errors raise Failure with ExitUsage.
Options ParseCommandLine(int argc, char** argv);

// The help text of a command (Command::Help: the program's overview).
std::string HelpText(Command command);

}  // namespace cli
}  // namespace kagiroku
