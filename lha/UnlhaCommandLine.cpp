// Command-line words and their meaning. Switches come between the command and the archive:
// "-x" everywhere, "/x" on Windows (elsewhere "/" starts an absolute path).
#include "lha/UnlhaCommandLine.h"

#include "lha/LhaPlatform.h"
#include "lha/LhaResult.h"
#include "lha/Names.h"

namespace kagiroku {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsSwitch(const std::string& word) {
    return word.size() >= 2 && std::string(SwitchStarts()).find(word[0]) != std::string::npos;
}

// The decimal number of an open file after a switch's letter; false when it is none.
bool HandleNumber(const std::string& word, intptr_t& n) {
    if (word.size() == 2 || word.size() > 12) return false;
    n = 0;
    for (size_t i = 2; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        n = n * 10 + (word[i] - '0');
    }
    return true;
}

// Applies one switch word; false for a switch this library does not know.
bool ApplySwitch(const std::string& word, UnlhaCommandLine& out) {
    // "-k<file>": the rest of the word is a file name.
    if (word[1] == 'k' || word[1] == 'K') {
        if (word.size() == 2) return false;
        out.keep.push_back(word.substr(2));
        return true;
    }
    // "-m5", "-m6", "-m7": the compression method, by the digit of its name.
    if (word[1] == 'm' || word[1] == 'M') {
        static constexpr const LhaMethod* kWritten[] = {&kMethodLh5, &kMethodLh6, &kMethodLh7};
        for (const LhaMethod* m : kWritten)
            if (word.size() == 3 && word[2] == m->name[3]) {
                out.method = m;
                return true;
            }
        return false;
    }
    // "-h<N>": the open file to write the archive into; "-i<N>": the open file to add.
    if (word[1] == 'h' || word[1] == 'H') return out.command == 'u' && HandleNumber(word, out.into);
    if (word[1] == 'i' || word[1] == 'I') return out.command == 'u' && HandleNumber(word, out.from);
    for (size_t i = 1; i < word.size(); ++i) {
        if (word[i] == 'o' || word[i] == 'O')
            out.overwrite = true;
        else
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
        }
        words.push_back(word);
    }
    return words;
}

int ParseCommandLine(const std::string& line, UnlhaCommandLine& out) {
    out = UnlhaCommandLine();
    const std::vector<std::string> words = SplitCommandLine(line);
    if (words.empty() || words[0].size() != 1) return kLhaCommandName;
    const char command = static_cast<char>(words[0][0] | 0x20);
    if (command != 'u' && command != 'e') return kLhaCommandName;
    out.command = command;

    size_t i = 1;
    for (; i < words.size() && IsSwitch(words[i]); ++i)
        if (!ApplySwitch(words[i], out)) return kLhaCommandName;
    if (i == words.size() || words[i].empty()) return kLhaCommandName;
    out.archive = words[i++];

    for (; i < words.size(); ++i) {
        if (out.folder.empty() && out.names.empty() && EndsWithFolderMark(words[i]))
            out.folder = words[i];
        else if (!words[i].empty())
            out.names.push_back(words[i]);
    }
    if (command == 'u' && out.names.empty()) return kLhaCommandName;
    // An open file to add is one file, named once.
    if (out.from >= 0 && out.names.size() != 1) return kLhaCommandName;
    return kLhaOk;
}

}  // namespace kagiroku
