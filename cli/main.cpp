// kagiroku: the command line's entry; the one place that reports failures and exits.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Messages.h"
#include "cli/Terminal.h"
#include "engine/IoError.h"

using namespace kagiroku;
using namespace kagiroku::cli;

int main(int argc, char** argv) {
    CatchInterrupts();
    // A closed pipe is a write error to report, not a reason to die unheard.
    signal(SIGPIPE, SIG_IGN);
    try {
        return RunCommand(ParseCommandLine(argc, argv));
    } catch (const Failure& failure) {
        ReportFailure(failure);
        return failure.status;
    } catch (const IoError& error) {
        ReportFailure(ExplainIo({error.Code(), error.Path(), error.Operation()}, std::string()));
        return ExitFailure;
    } catch (const std::bad_alloc&) {
        ReportFailure({"out of memory", "", ExitFailure});
        return ExitFailure;
    }
}
