// kagiroku: the command line's entry; the one place that reports failures and exits.
#include <sys/prctl.h>

#include <exception>
#include <string>

#include "archiver/LhaBinding.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Terminal.h"

using namespace kagiroku;
using namespace kagiroku::cli;

int main(int argc, char** argv) {
    SecureStandardStreams();
    // A closed pipe, a closed terminal or a quit key end the run as Ctrl-C
    // does: what it was writing goes first.
    CatchInterrupts();
    // No core dump and no debugger of the same user reads the password or
    // the plaintext from this process's memory.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    SetLhaMissingEntryNotice([](const std::string& entry) { Warn(LhaEntryMissing(entry)); });
    // Every error is caught here, whatever its type, so that the stack unwinds
    // and what the run was writing is removed; ExplainError words each type.
    try {
        return RunCommand(ParseCommandLine(argc, argv));
    } catch (...) {
        const Failure failure = ExplainError(std::current_exception());
        ReportFailure(failure);
        // A write that failed because a signal came (a pipe closed) ends as the signal does.
        return Interrupted() && failure.status == ExitFailure ? ExitInterrupted : failure.status;
    }
}
