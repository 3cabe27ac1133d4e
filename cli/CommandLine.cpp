// Parsing of the command line: a command word, then options and one operand
// in any order; "--" ends the options.
#include "cli/CommandLine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cli/Messages.h"
#include "cli/Terminal.h"

namespace {
// HelpTexts[]: the --help texts, made from cli/Manual.txt with the man page.
#include "HelpTexts.inc"
}  // namespace

namespace kagiroku {
namespace cli {

namespace {

// Identifies an option apart from its spelling; Apply switches on it, so a new option needs an
// entry here, in Commands() and in Apply.
enum class Opt {
    Help,
    Exe,
    Force,
    Quiet,
    Output,
    PasswordFile,
    Compress,
    DeleteSource,
    Extract,
    Length,
    Symbols,
    Digits,
    Upper,
    Words,
    Format,
    KdfCost,
    Name
};

// One spelling of an option for one command; takesValue decides whether a value follows, as the
// rest of a short cluster, after '=' or as the next word.
struct OptionEntry {
    Opt id;
    char shortName;  // 0: none
    const char* longName;
    bool takesValue;
};

// A command's word, the name of its single operand shown in errors, and the only options it
// accepts.
struct CommandEntry {
    Command command;
    const char* name;
    const char* operandName;  // nullptr: no operand
    std::vector<OptionEntry> options;
};

// Entries shared by several commands, so an option used where it does not belong is traced to
// every command that lists it.
const OptionEntry HelpOption{Opt::Help, 'h', "help", false};
const OptionEntry ForceOption{Opt::Force, 'f', "force", false};
const OptionEntry PasswordFileOption{Opt::PasswordFile, 0, "password-file", true};
const OptionEntry QuietOption{Opt::Quiet, 'q', "quiet", false};

// Built once, on first use, as a function-local static, so the pointers and references FindCommand
// and RequireCommand hand out stay valid for the run; this order is the order owners of an option
// are listed in.
const std::vector<CommandEntry>& Commands() {
    static const std::vector<CommandEntry> commands = {
        {Command::Encrypt,
         "encrypt",
         "SOURCE",
         {HelpOption,
          {Opt::Exe, 'x', "exe", false},
          {Opt::Output, 'o', "output", true},
          ForceOption,
          PasswordFileOption,
          {Opt::Compress, 'z', "compress", false},
          {Opt::DeleteSource, 0, "delete-source", false},
          {Opt::Format, 0, "format", true},
          {Opt::KdfCost, 0, "kdf-cost", true},
          {Opt::Name, 0, "name", true},
          QuietOption}},
        {Command::Decrypt,
         "decrypt",
         "CONTAINER",
         {HelpOption,
          ForceOption,
          PasswordFileOption,
          {Opt::Extract, 0, "extract", false},
          {Opt::Output, 'o', "output", true},
          QuietOption}},
        {Command::Check, "check", "CONTAINER", {HelpOption, PasswordFileOption, QuietOption}},
        {Command::Info, "info", "CONTAINER", {HelpOption, QuietOption}},
        {Command::Genpass,
         "genpass",
         nullptr,
         {HelpOption,
          {Opt::Length, 'n', "length", true},
          {Opt::Symbols, 0, "symbols", false},
          {Opt::Digits, 0, "digits", false},
          {Opt::Upper, 0, "upper", false},
          {Opt::Words, 0, "words", true},
          QuietOption}},
        {Command::Version, "version", nullptr, {HelpOption, QuietOption}},
    };
    return commands;
}

const CommandEntry* FindCommand(const std::string& name) {
    for (const CommandEntry& entry : Commands())
        if (name == entry.name) return &entry;
    return nullptr;
}

// A whole number from low to high, or the failure that names it.
bool ParseWhole(const std::string& value, int low, int high, int& number) {
    // A non-digit, or a value already above high, pins number at high + 1, where it stays and
    // fails the range; with high 255, "300" goes 3, 30, 300 and fails, "12a" ends at 256. Signs
    // are refused, and number is written even on failure.
    number = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || number > high)
            number = high + 1;
        else
            number = number * 10 + (c - '0');
    }
    // An empty value is refused here, since the loop leaves it at 0, which may lie in range.
    return !value.empty() && number >= low && number <= high;
}

int ParseNumber(const std::string& value, int low, int high, const std::string& option) {
    int number = 0;
    // Only the encrypt options --format and --kdf-cost reach this, hence the command named in the
    // error.
    if (!ParseWhole(value, low, high, number)) throw InvalidNumber(option, value, low, high, "encrypt");
    return number;
}

// Levenshtein distance kept in one row: before row[j] is overwritten, diagonal holds the previous
// row's value at j - 1. "hlep" against "help" is 2, two substitutions.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Stores one option's effect; value is "" for options that take none. A repeated option overwrites
// the earlier one, so "-o a -o b" keeps b.
void Apply(Opt id, const std::string& value, Options& options) {
    switch (id) {
    case Opt::Format: options.format = ParseNumber(value, 1, 2, "--format"); break;
    case Opt::KdfCost: options.kdfCost = ParseNumber(value, MinKdfCost(), MaxKdfCost(), "--kdf-cost"); break;
    case Opt::Name:
        options.hasName = true;
        options.name = value;
        break;
    case Opt::Compress: options.compress = true; break;
    case Opt::DeleteSource: options.deleteSource = true; break;
    case Opt::Extract: options.extract = true; break;
    case Opt::Length:
        if (!ParseWhole(value, PasswordLengthMinimum, PasswordLengthMaximum, options.length))
            throw InvalidLength(value, PasswordLengthMinimum, PasswordLengthMaximum);
        // Set only after a valid length, so genpass --words can refuse an explicit -n.
        options.lengthGiven = true;
        break;
    case Opt::Words:
        if (!ParseWhole(value, 1, GenpassWordsMaximum, options.words))
            throw InvalidWordCount(value, 1, GenpassWordsMaximum);
        break;
    case Opt::Quiet: options.quiet = true; break;
    case Opt::Symbols: options.symbols = true; break;
    case Opt::Digits: options.digits = true; break;
    case Opt::Upper: options.upper = true; break;
    case Opt::Help: options.help = true; break;
    case Opt::Exe: options.makeExecutable = true; break;
    case Opt::Force: options.force = true; break;
    case Opt::Output:
        options.hasOutput = true;
        options.output = value;
        break;
    case Opt::PasswordFile:
        options.hasPasswordFile = true;
        options.passwordFile = value;
        break;
    }
}

class Parser {
public:
    Parser(const CommandEntry& entry, int argc, char** argv, Options& options)
        : entry_(entry), argc_(argc), argv_(argv), options_(options) {}

    // Any word that is "-" (standard input), empty, not starting with '-', or after "--" is an
    // operand, so options and the operand mix in any order. The operand is checked only after
    // every option, and not under --help, so "encrypt --help" needs no SOURCE.
    void Run(int first) {
        std::vector<std::string> operands;
        bool optionsEnded = false;
        for (next_ = first; next_ < argc_;) {
            std::string word = argv_[next_++];
            if (optionsEnded || word == "-" || word.empty() || word[0] != '-')
                operands.push_back(word);
            else if (word == "--")
                optionsEnded = true;
            else if (word[1] == '-')
                LongOption(word.substr(2));
            else
                ShortOptions(word.substr(1));
        }
        if (!options_.help) TakeOperand(operands);
    }

private:
    const OptionEntry* ByLong(const std::string& name) const {
        for (const OptionEntry& o : entry_.options)
            if (name == o.longName) return &o;
        return nullptr;
    }
    const OptionEntry* ByShort(char name) const {
        for (const OptionEntry& o : entry_.options)
            if (o.shortName == name) return &o;
        return nullptr;
    }

    // Consumes the next word whatever it looks like, so "-o -q" takes "-q" as the output; next_ is
    // shared with Run, which then skips it.
    std::string NextValue(const std::string& shown) {
        if (next_ >= argc_) throw OptionNeedsValue(shown, entry_.name);
        return argv_[next_++];
    }

    // Accepts "--name=value" and "--name value"; "--output=" yields an empty value, refused later
    // by TakeOperand.
    void LongOption(const std::string& text) {
        std::size_t eq = text.find('=');
        std::string name = text.substr(0, eq);
        const OptionEntry* o = ByLong(name);
        if (!o) {
            // An option of other commands is named as theirs.
            std::string owners;
            for (const CommandEntry& other : Commands())
                for (const OptionEntry& option : other.options)
                    if (name == option.longName) owners += (owners.empty() ? "" : ", ") + std::string(other.name);
            if (!owners.empty()) throw OptionOfOthers("--" + name, entry_.name, owners);
            // Otherwise the suggestion comes only from this command's own long names.
            std::vector<std::string> names;
            for (const OptionEntry& option : entry_.options)
                names.push_back(option.longName);
            const std::string closest = ClosestMatch(name, names);
            throw UnknownOption("--" + name, entry_.name, closest.empty() ? closest : "--" + closest);
        }
        // A flag given a value, as in "--force=yes", is refused.
        if (!o->takesValue && eq != std::string::npos) throw OptionTakesNoValue("--" + name, entry_.name);
        std::string value;
        if (o->takesValue) value = eq != std::string::npos ? text.substr(eq + 1) : NextValue("--" + name);
        Apply(o->id, value, options_);
    }

    // Each letter of a cluster such as "-fq" is applied in turn; a letter that takes a value takes
    // the rest of the cluster ("-ofile") or else the next word, and ends the cluster, so "-qo out"
    // sets quiet and the output.
    void ShortOptions(const std::string& cluster) {
        for (std::size_t i = 0; i < cluster.size(); ++i) {
            const OptionEntry* o = ByShort(cluster[i]);
            if (!o) throw UnknownOption(std::string("-") + cluster[i], entry_.name, "");
            if (!o->takesValue) {
                Apply(o->id, "", options_);
                continue;
            }
            std::string rest = cluster.substr(i + 1);
            Apply(o->id, rest.empty() ? NextValue(std::string("-") + cluster[i]) : rest, options_);
            return;
        }
    }

    // Commands without an operand take none; the others take exactly one, and the first extra word
    // is named in the error.
    void TakeOperand(const std::vector<std::string>& operands) {
        if (!entry_.operandName) {
            if (!operands.empty()) throw UnexpectedArgument(operands[0], entry_.name);
            return;
        }
        if (operands.empty()) throw MissingOperand(entry_.operandName, entry_.name);
        if (operands.size() > 1) throw TooManyArguments(operands[1]);
        options_.operand = operands[0];
        // Checked after all options, so an empty name is refused whether it came as "-o ''" or
        // "--output=".
        if (options_.hasOutput && options_.output.empty()) throw OutputNeedsName(entry_.name);
    }

    // References into the static command table and the caller's Options; the Parser must not
    // outlive the latter.
    const CommandEntry& entry_;
    int argc_;
    char** argv_;
    Options& options_;
    int next_ = 0;
};

// The command a word names, or the usage error that suggests the closest.
const CommandEntry& RequireCommand(const std::string& word) {
    if (const CommandEntry* entry = FindCommand(word)) return *entry;
    // "help" is offered too, being a valid first word handled outside the table.
    std::vector<std::string> names = {"help"};
    for (const CommandEntry& entry : Commands())
        names.push_back(entry.name);
    throw UnknownCommand(word, ClosestMatch(word, names));
}

}  // namespace

std::string ClosestMatch(const std::string& word, const std::vector<std::string>& candidates) {
    // A mistyped name is a few edits from a candidate, or from its start (a
    // name cut short, or typed with a slip before it ends).
    const std::size_t allowed = std::max<std::size_t>(1, word.size() / 3);
    // allowed grows with the word: "encrpt" (6 letters) may be 2 edits off, and is 1 from
    // "encrypt".
    std::string best;
    std::size_t bestDistance = allowed + 1;
    for (const std::string& candidate : candidates) {
        std::size_t distance = EditDistance(word, candidate);
        // Words of 4 or more letters are also compared with prefixes of a longer candidate, one
        // shorter to one longer than the word; "decr" matches the prefix "decr" of "decrypt" at
        // distance 0.
        if (word.size() >= 4 && candidate.size() > word.size())
            for (std::size_t n = word.size() - 1; n <= word.size() + 1 && n < candidate.size(); ++n)
                distance = std::min(distance, EditDistance(word, candidate.substr(0, n)));
        // Strictly less, so of equally close candidates the earlier wins; none within allowed
        // leaves best empty.
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// argv[1] is the command word or one of the program's own options; the command's own words start
// at argv[2].
Options ParseCommandLine(int argc, char** argv) {
    Options options;
    if (argc < 2) throw NoCommand();
    std::string word = argv[1];
    if (word == "-h" || word == "--help" || word == "help") {
        options.command = Command::Help;
        // help COMMAND (or --help COMMAND): the command's help; help --help and help help: the program's.
        if (argc > 2) {
            const std::string topic = argv[2];
            // At most one topic: "help encrypt x" is refused at x.
            if (argc > 3) throw UnexpectedArgument(argv[3], "");
            if (topic == "-h" || topic == "--help" || topic == "help") return options;
            // An unknown topic fails as an unknown command, with its suggestion.
            options.command = RequireCommand(topic).command;
            options.help = true;
        }
        return options;
    }
    if (word == "-V" || word == "--version") {
        options.command = Command::Version;
        return options;
    }
    // An option before any command can only be one of the program's own; a
    // command's option there was given too early.
    if (word.size() > 1 && word[0] == '-') {
        // Cut at '=', so "--output=x" is recognised as --output.
        const std::string name = word.substr(0, word.find('='));
        for (const CommandEntry& entry : Commands())
            for (const OptionEntry& option : entry.options)
                if (name == "--" + std::string(option.longName) ||
                    (option.shortName != 0 && name == std::string("-") + option.shortName))
                    throw OptionBeforeCommand(name);
        // A short option is a single letter: only its other case is close.
        const bool isShort = word.size() == 2;
        const std::string closest = isShort ? (word == "-v"   ? "-V"
                                               : word == "-H" ? "-h"
                                                              : "")
                                            : ClosestMatch(word, {"--version", "--help"});
        throw UnknownOption(word, "", closest);
    }
    const CommandEntry& entry = RequireCommand(word);
    options.command = entry.command;
    Parser(entry, argc, argv, options).Run(2);
    return options;
}

// Finds the command's word in the table, then the help entry with that word; the first entry is
// the fallback when none matches.
std::string HelpText(Command command) {
    std::string name;  // the program's own help has no command name
    for (const CommandEntry& entry : Commands())
        if (entry.command == command) name = entry.name;
    for (const HelpTextEntry& help : HelpTexts)
        if (name == help.command) return help.text;
    return HelpTexts[0].text;
}

}  // namespace cli
}  // namespace kagiroku
