// Runs the stub's POSIX console build as its own process, the way a user runs
// the MS-DOS program: argv[0] names the container (the stub's own file). Any
// other program can be run the same way.
#pragma once

#include <string>
#include <vector>

namespace kagiroku::stubtest {

struct StubRun {
    int status = -1;     // exit status; 1000 + signal when killed
    std::string output;  // everything written to standard output
};

struct StubLaunch {
    std::string ownPath;             // argv[0]
    std::vector<std::string> words;  // the command-line words
    std::string workingDir;          // "" keeps the test's folder
    std::string program{};           // "" runs the stub's console build
    long fileSizeLimit = 0;          // bytes a file may reach (RLIMIT_FSIZE); 0: none
    std::string inputFile{};         // at a terminal: standard input from this file instead
};

// Keys typed at a terminal once `prompt` shows and the terminal no longer echoes.
struct Keys {
    std::string prompt, keys;
};

// Standard input is a pipe holding input, closed after it.
StubRun RunWithInput(const StubLaunch& launch, const std::string& input);
// Standard input is a pipe that stays empty; SIGINT is sent once the file
// `whenExists` shows up.
StubRun RunAndInterrupt(const StubLaunch& launch, const std::string& whenExists);
// Standard input and output are a terminal; keys are typed once `prompt` shows
// and the terminal no longer echoes, then each of `later` in turn.
StubRun RunAtTerminal(const StubLaunch& launch, const std::string& keys,
                      const std::string& prompt = "PassWord = ", const std::vector<Keys>& later = {});

}  // namespace kagiroku::stubtest
