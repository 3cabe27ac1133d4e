// The commands of the command line, each from its parsed options to an exit status.
#pragma once

#include "cli/CommandLine.h"

namespace kagiroku {
namespace cli {

// Runs the command. Failures raise Failure (or IoError from an unexpected
// place); main reports them.
int RunCommand(const Options& options);

}  // namespace cli
}  // namespace kagiroku
