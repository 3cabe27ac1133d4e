// kagiroku: the command line's entry; the one place that reports failures and exits.
#include <sys/prctl.h>

#include <cstdio>
#include <new>
#include <system_error>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Terminal.h"
#include "engine/core/Progress.h"
#include "engine/core/IoError.h"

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
    try {
        return RunCommand(ParseCommandLine(argc, argv));
    } catch (const Failure& failure) {
        ReportFailure(failure);
        // A write that failed because a signal came (a pipe closed) ends as the signal does.
        return Interrupted() && failure.status == ExitFailure ? ExitInterrupted : failure.status;
    } catch (const Cancelled&) {
        ReportFailure(InterruptedRun(true));
        return ExitInterrupted;
    } catch (const IoError& error) {
        ReportFailure(ExplainIo({error.Code(), error.Path(), error.Operation()}, std::string()));
        return Interrupted() ? ExitInterrupted : ExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFailure(OutOfMemory());
        return ExitFailure;
    } catch (const std::system_error& error) {
        // A thread or a lock the system could not give: caught here, so that
        // the stack unwinds and what the run was writing is removed.
        ReportFailure(SystemRefused(error.code().value()));
        return ExitFailure;
    }
}
