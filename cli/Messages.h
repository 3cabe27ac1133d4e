// The command line's words: every message it prints about a container run,
// in plain English whatever the locale, with the exit status that goes with
// it. The window's texts never reach the terminal.
#pragma once

#include <cstdint>
#include <string>

#include "app/Containers.h"
#include "cli/Terminal.h"

namespace kagiroku {
namespace cli {

// The failure an outcome that is no success ends the command with. subject
// is the file the run is about (the container, or the output when
// encrypting); it is named when the outcome names no file of its own.
Failure Explain(const Outcome& outcome, const std::string& subject);

// A file operation's failure: "reading notes.txt: permission denied".
Failure ExplainIo(const IoFailure& failure, const std::string& subject);

// Why the LHA library's "u" (compressing) or "e" (extracting) failed, for the hint line.
std::string LhaFailureHint(const LhaCommandResult& result, bool extracting);

// The system's reason for a file failure's code.
std::string IoReason(int32_t code);

// Why the stored-name rule refuses a name.
std::string NameFaultText(NameFault fault);
// What a format-1 check can and cannot say.
extern const char* const Format1CheckNote;

}  // namespace cli
}  // namespace kagiroku
