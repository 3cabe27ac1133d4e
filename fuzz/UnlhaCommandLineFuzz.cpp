// Fuzzes the Unlha command-line parser.
//
// Input: the command line. Invariants: splitting drops every double quote, and
// words put in double quotes and joined by blanks split back into the same
// words (as the archiver binding quotes names); a command that parses has a
// known command and an archive, and its parts written back as a command line
// parse to the same command.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "lha/UnlhaCommandLine.h"
#include "lha/LhaResult.h"

using namespace kagiroku;
using namespace kagiroku::fuzz;

namespace {

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

std::string Rebuilt(const UnlhaCommandLine& c) {
    std::string line(1, c.command);
    if (c.overwrite) line += " -o";
    for (const std::string& kept : c.keep)
        line += " " + Quoted("-k" + kept);
    line += " " + Quoted(c.archive);
    if (!c.folder.empty()) line += " " + Quoted(c.folder);
    for (const std::string& name : c.names)
        line += " " + Quoted(name);
    return line;
}

bool Same(const UnlhaCommandLine& a, const UnlhaCommandLine& b) {
    return a.command == b.command && a.overwrite == b.overwrite && a.keep == b.keep && a.archive == b.archive &&
           a.folder == b.folder && a.names == b.names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = SplitCommandLine(line);
    std::string joined;
    for (const std::string& word : words) {
        FUZZ_CHECK(word.find('"') == std::string::npos);
        joined += (joined.empty() ? "" : " ") + Quoted(word);
    }
    FUZZ_CHECK(SplitCommandLine(joined) == words);

    UnlhaCommandLine parsed;
    const int code = ParseCommandLine(line, parsed);
    if (code != kLhaOk) {
        FUZZ_CHECK(code == kLhaCommandName);
        return 0;
    }
    FUZZ_CHECK(parsed.command == 'u' || parsed.command == 'e');
    FUZZ_CHECK(!parsed.archive.empty());
    FUZZ_CHECK(parsed.command == 'e' || !parsed.names.empty());
    UnlhaCommandLine again;
    FUZZ_CHECK(ParseCommandLine(Rebuilt(parsed), again) == kLhaOk);
    FUZZ_CHECK(Same(parsed, again));
    return 0;
}
