// The archive operations on top of the LHA binding: availability, version text, one command line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kagiroku {

// The compression methods "u" can ask for: -lh5-, which every LHA program reads (MS-DOS-era ones
// too), and -lh7-, whose 64 KiB dictionary compresses better.
enum class LhaMethodChoice { Lh5, Lh7 };

// The "u" command that adds a file compressed with `method`, for LhaRunCommand.
std::string LhaUpdateCommand(LhaMethodChoice method);
// The same, by handle: the new archive is written into the open file `into`
// of this process (a descriptor or handle, left open) and never made at the
// archive's name, and the one file added is read from the open file `from`
// (its name on the line names the member only, and is never opened). Our own
// library only (LhaTakesHandles).
std::string LhaUpdateCommand(LhaMethodChoice method, std::intptr_t into, std::intptr_t from);

// The largest file our LHA library adds: its headers keep 32-bit sizes, with
// room left for a member that grows when compressed.
constexpr std::int64_t LhaMemberLimit = 0xFFF00000;

// True if the LHA library can be loaded. No entry point is called.
bool LhaAvailable();

// True if the library is our own (it has UnlhaEx), which takes open files
// for the "u" command (LhaUpdateCommand with handles). No entry point is called.
bool LhaTakesHandles();

// The library's version as "1.52.03", or "" when the library cannot be loaded.
std::string LhaVersionText();

// What became of one command, in the terms a caller reports to the user. The
// library's own result code is kept beside it.
enum class LhaOutcome {
    Succeeded,
    Unavailable,    // the library cannot be loaded, its version reads 0, or it lacks Unlha
    Refused,        // an empty command or archive, a name holding a double quote, or one the
                    // library's ANSI line cannot hold (Windows, a library without UnlhaExW)
    DiskFull,       // the disk (or the user's quota) filled up while writing
    CannotWrite,    // an archive, a file or a folder could not be created, written or renamed
    KeptExisting,   // files that exist were kept; the other members were extracted
    SkippedUnsafe,  // members with unsafe names, or whose target is the archive itself, were
                    // left out; the other members were extracted
    Damaged,        // no LHA archive, or a damaged one
    NoRoom,         // members larger than the free space where they would go were not begun; the
                    // others were extracted
    NamesTaken,     // every fresh temporary name the library tried was taken by someone else
    Cancelled,      // the progress callback stopped the command; its temporary files are gone
    Failed,         // anything else (a file to add that cannot be read, no memory, ...)
};

// A member an "e" command left out, as our library names it, with the result code that says why.
struct LhaMemberNote {
    std::int32_t code = 0;
    std::string name;
};

struct LhaCommandResult {
    LhaOutcome outcome = LhaOutcome::Failed;
    std::int32_t code = -1;            // what Unlha returned; -1 when it was not called
    std::vector<LhaMemberNote> notes;  // the members left out (through UnlhaEx only; else none)
};

// The outcome of one of the library's result codes (0 is Succeeded).
LhaOutcome LhaOutcomeOf(std::int32_t code);

// Told how far a command is (bytes done of a total) while it runs; it may stop
// the command by throwing. The library then removes its temporary files, and
// the exception leaves LhaRunCommand once the library is freed.
using LhaProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Runs "command archive file" through the library and tells what became of
// it. `owner` is the window that owns the library's own dialogues (the HWND on
// Windows; nullptr for none). `command` may carry switches ("e -o"). Names
// that contain blanks are put on the command line in double quotes; a name
// holding a double quote cannot be passed and is refused. With `progress`,
// the command runs through UnlhaEx when the library has it (ours does), else
// through Unlha without reports.
LhaCommandResult LhaRunCommand(void* owner, const std::string& command, const std::string& archive,
                               const std::string& file, const LhaProgress& progress = {});

}  // namespace kagiroku
