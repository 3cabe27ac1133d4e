// Parsing of the command line: a command word, then options and one operand
// in any order; "--" ends the options.
#include "cli/CommandLine.h"

#include <cstring>
#include <vector>

#include "cli/Terminal.h"

namespace {
// HelpTexts[]: the --help texts, made from cli/Manual.txt with the man page.
#include "HelpTexts.inc"
}  // namespace

namespace kagiroku {
namespace cli {

namespace {

enum class Opt {
    Help,
    Exe,
    Force,
    Output,
    PasswordFile,
    Compress,
    DeleteSource,
    Extract,
    Length,
    Symbols,
    Digits,
    Upper,
    Format,
    KdfCost,
    Name
};

struct OptionEntry {
    Opt id;
    char shortName;  // 0: none
    const char* longName;
    bool takesValue;
};

struct CommandEntry {
    Command command;
    const char* name;
    const char* operandName;  // nullptr: no operand
    std::vector<OptionEntry> options;
};

const OptionEntry HelpOption{Opt::Help, 'h', "help", false};
const OptionEntry ForceOption{Opt::Force, 'f', "force", false};
const OptionEntry PasswordFileOption{Opt::PasswordFile, 0, "password-file", true};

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
          {Opt::Name, 0, "name", true}}},
        {Command::Decrypt,
         "decrypt",
         "CONTAINER",
         {HelpOption,
          ForceOption,
          PasswordFileOption,
          {Opt::Extract, 0, "extract", false},
          {Opt::Output, 'o', "output", true}}},
        {Command::Check, "check", "CONTAINER", {HelpOption, PasswordFileOption}},
        {Command::Info, "info", "CONTAINER", {HelpOption}},
        {Command::Genpass,
         "genpass",
         nullptr,
         {HelpOption,
          {Opt::Length, 'n', "length", true},
          {Opt::Symbols, 0, "symbols", false},
          {Opt::Digits, 0, "digits", false},
          {Opt::Upper, 0, "upper", false}}},
        {Command::Version, "version", nullptr, {HelpOption}},
    };
    return commands;
}

const CommandEntry* FindCommand(const std::string& name) {
    for (const CommandEntry& entry : Commands())
        if (name == entry.name) return &entry;
    return nullptr;
}

std::string HelpHint(const CommandEntry& entry) { return std::string("see 'kagiroku ") + entry.name + " --help'"; }

// The password length of genpass: a whole number from 4 to 255, as in the window.
int ParseLength(const std::string& value) {
    int length = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || length > 255)
            length = 256;
        else
            length = length * 10 + (c - '0');
    }
    if (value.empty() || length < PasswordLengthMinimum || length > PasswordLengthMaximum)
        FailUsage("invalid length " + value + ": a number from 4 to 255", "see 'kagiroku genpass --help'");
    return length;
}

// A whole number from low to high, or a usage error naming the option.
int ParseNumber(const std::string& value, int low, int high, const std::string& option) {
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9' || number > high)
            number = high + 1;
        else
            number = number * 10 + (c - '0');
    }
    if (value.empty() || number < low || number > high)
        FailUsage("invalid " + option + " " + value + ": a number from " + std::to_string(low) + " to " +
                      std::to_string(high),
                  "see 'kagiroku encrypt --help'");
    return number;
}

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
    case Opt::Length: options.length = ParseLength(value); break;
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

    std::string NextValue(const std::string& shown) {
        if (next_ >= argc_) FailUsage("option " + shown + " needs a value", HelpHint(entry_));
        return argv_[next_++];
    }

    void LongOption(const std::string& text) {
        std::size_t eq = text.find('=');
        std::string name = text.substr(0, eq);
        const OptionEntry* o = ByLong(name);
        if (!o) FailUsage("unknown option --" + name + " for " + entry_.name, HelpHint(entry_));
        if (!o->takesValue && eq != std::string::npos)
            FailUsage("option --" + name + " takes no value", HelpHint(entry_));
        std::string value;
        if (o->takesValue) value = eq != std::string::npos ? text.substr(eq + 1) : NextValue("--" + name);
        Apply(o->id, value, options_);
    }

    void ShortOptions(const std::string& cluster) {
        for (std::size_t i = 0; i < cluster.size(); ++i) {
            const OptionEntry* o = ByShort(cluster[i]);
            if (!o) FailUsage(std::string("unknown option -") + cluster[i] + " for " + entry_.name, HelpHint(entry_));
            if (!o->takesValue) {
                Apply(o->id, "", options_);
                continue;
            }
            std::string rest = cluster.substr(i + 1);
            Apply(o->id, rest.empty() ? NextValue(std::string("-") + cluster[i]) : rest, options_);
            return;
        }
    }

    void TakeOperand(const std::vector<std::string>& operands) {
        if (!entry_.operandName) {
            if (!operands.empty()) FailUsage("unexpected argument " + operands[0], HelpHint(entry_));
            return;
        }
        if (operands.empty()) FailUsage(std::string("missing ") + entry_.operandName, HelpHint(entry_));
        if (operands.size() > 1)
            FailUsage("too many arguments: " + operands[1],
                      "one file at a time; a password is never an argument (use --password-file FILE, "
                      "standard input, or the prompt)");
        options_.operand = operands[0];
        if (options_.hasOutput && options_.output.empty()) FailUsage("option -o needs a file name", HelpHint(entry_));
    }

    const CommandEntry& entry_;
    int argc_;
    char** argv_;
    Options& options_;
    int next_ = 0;
};

}  // namespace

Options ParseCommandLine(int argc, char** argv) {
    Options options;
    if (argc < 2) FailUsage("no command given", "see 'kagiroku --help'");
    std::string word = argv[1];
    if (word == "-h" || word == "--help" || word == "help") {
        options.command = Command::Help;
        // help COMMAND: the command's help.
        if (word == "help" && argc > 2) {
            const CommandEntry* entry = FindCommand(argv[2]);
            if (!entry) FailUsage(std::string("unknown command ") + argv[2], "see 'kagiroku --help'");
            if (argc > 3) FailUsage(std::string("unexpected argument ") + argv[3], "see 'kagiroku --help'");
            options.command = entry->command;
            options.help = true;
        }
        return options;
    }
    if (word == "-V" || word == "--version") {
        options.command = Command::Version;
        return options;
    }
    const CommandEntry* entry = FindCommand(word);
    if (!entry) FailUsage("unknown command " + word, "see 'kagiroku --help'");
    options.command = entry->command;
    Parser(*entry, argc, argv, options).Run(2);
    return options;
}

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
