// The command interpreter: parse, dispatch, and turn every failure into a result code.
#include "lha/CommandInterpreter.h"

#include <atomic>
#include <new>

#include "lha/UnlhaCommandLine.h"
#include "lha/LhaResult.h"
#include "lha/UpdateCommand.h"

namespace kagiroku {
namespace {

// Set only by RunUnlhaCommandExclusive while a command runs. The exchange reads and sets it in one
// step, so of two callers arriving together only one sees false.
std::atomic<bool> running{false};

// "u" goes to UpdateArchive; any other command the parser accepted goes to extraction, with the
// caller's question, progress and notes passed through.
int Dispatch(const UnlhaCommandLine& c, const ReplaceQuestion& ask, const LhaProgressCallback& progress,
             std::vector<MemberNote>* notes) {
    if (c.command == 'u') return UpdateArchive({c.archive, c.folder, c.names, c.method, &progress, c.into, c.from});
    ExtractRequest request;
    request.archive = c.archive;
    request.folder = c.folder;
    request.names = c.names;
    request.overwrite = c.overwrite;
    request.keep = c.keep;
    request.ask = ask;
    request.progress = &progress;
    request.notes = notes;
    return ExtractArchive(request);
}

}  // namespace

int RunUnlhaCommand(const std::string& line, const ReplaceQuestion& ask, const LhaProgressCallback& progress,
                    std::vector<MemberNote>* notes) {
    // Every exception ends here: an LhaError gives its own code, running out of memory gives
    // kLhaNoMemory, and anything else is reported as kLhaCannotWrite.
    try {
        UnlhaCommandLine c;
        if (const int code = ParseCommandLine(line, c); code != kLhaOk) return code;
        return Dispatch(c, ask, progress, notes);
    } catch (const LhaError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return kLhaNoMemory;
    } catch (...) {
        return kLhaCannotWrite;
    }
}

int RunUnlhaCommandExclusive(const std::string& line, const ReplaceQuestion& ask, const LhaProgressCallback& progress,
                             std::vector<MemberNote>* notes) {
    // The replace question runs a message loop, through which the caller could call again.
    if (running.exchange(true)) return kLhaAlreadyRunning;
    const int result = RunUnlhaCommand(line, ask, progress, notes);
    // RunUnlhaCommand never throws, so the flag is always cleared; a call made from inside `ask`
    // or `progress` before this point gets kLhaAlreadyRunning.
    running.store(false);
    return result;
}

bool UnlhaCommandRunning() { return running.load(); }

}  // namespace kagiroku
