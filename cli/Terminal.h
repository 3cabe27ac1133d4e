// The terminal side of the command line. The rules:
//  - what needs the user (password prompts) goes to the terminal itself
//    (/dev/tty) and never to standard output or standard error;
//  - every other message goes to standard error, prefixed "kagiroku: ",
//    short, lowercase and without a closing period;
//  - results meant for scripts (check, info, genpass) go to standard output.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kagiroku {
namespace cli {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int ExitWrongPassword = 3;
// Damaged, cut short, with data appended, or holding an unsafe stored name.
constexpr int ExitDamaged = 4;
constexpr int ExitInterrupted = 130;

// A failure that ends the command. main reports it and exits with status.
struct Failure {
    std::string message;
    std::string hint;
    int status = ExitFailure;
};

// Text from files (names, paths) made safe for a terminal: control bytes and
// DEL become \xNN, so a name cannot move the cursor, retitle the window or
// forge a line. Every message below passes through it.
std::string Printable(const std::string& text);

// A file name as a POSIX shell reads it back: as it is when it holds only
// characters no shell treats specially (letters, digits, _ @ % + = : , . / -
// and printable non-ASCII text), in single quotes otherwise ('\'' for a
// quote), and in the $'...' form, with \xNN for each such byte, when it holds
// control bytes, bytes that are no UTF-8 or marks that reorder text. The
// result is always safe to print. Every name a message shows goes through it.
std::string Quoted(const std::string& name);

// Notes which of descriptors 0-2 are closed and opens /dev/null in their
// place, so that no file the program makes takes one of those numbers (and
// is read as standard input or written as standard output). The first call
// of main.
void SecureStandardStreams();
// Whether standard input or output was closed when the program started.
bool StandardInputClosed();
bool StandardOutputClosed();

// From here on SIGINT, SIGTERM, SIGHUP (the terminal closed), SIGQUIT,
// SIGXCPU (the CPU time limit) and SIGPIPE (a reader of standard output gone)
// only set a flag, which the run's
// progress reports and its last step before a rename look at, so that every
// such end removes what the run was writing. Interrupted() tells whether one
// came. SIGXFSZ is ignored: a file beyond the size limit (ulimit -f) is an
// ordinary write error (EFBIG), with its cleanup.
void CatchInterrupts();
bool Interrupted();
// Throws Cancelled when a signal above came: the run's checkpoint.
void StopIfInterrupted();

// --quiet: from here on notes, warnings and the progress bar are left out;
// errors and password prompts stay.
void KeepOnlyErrors(bool quiet);
// "kagiroku: <text>" on standard error.
void Note(const std::string& text);
void Warn(const std::string& text);
// "kagiroku: error: <message>" and "kagiroku: hint: <hint>" on standard error.
void ReportFailure(const Failure& failure);

enum class LineResult { Line, Empty, TooLong, Error };

// The longest line ReadLine takes.
constexpr std::size_t MaxLine = 4096;

// One line from fd, read byte by byte so that nothing after it is consumed,
// without its "\n" or "\r\n". Empty: the input ended before any byte.
// TooLong: more than 4096 bytes before the line ending.
LineResult ReadLine(int fd, std::string& line);

// Shows prompt on the terminal and reads one line there without echo; the
// line ending is dropped. False when there is no terminal to ask on, or it
// was closed before a line ended.
bool ReadSecretLine(const std::string& prompt, std::string& line);

// A progress bar on standard error for one long run, drawn only when standard
// error is a terminal and the file, or a later stage's total (an extraction's
// unpacked members), is above 64 MiB. The first stage shows at
// once, so that even a quick run shows what it does; the run's reports move it
// on, at most about ten frames a second, though a new stage and the end of a
// stage always show. The bar goes from the screen before the closing message.
class ProgressBar {
public:
    ProgressBar(int64_t fileSize, const std::string& firstLabel);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // False when there is no bar to draw (small file, no terminal, or removed).
    bool Active() const { return active_; }
    // One report of the run: done bytes of the stage's total.
    void Show(const std::string& label, int64_t done, int64_t total);
    // Takes the bar off the screen; later reports draw nothing (also done when it goes).
    void Remove();

private:
    using Clock = std::chrono::steady_clock;
    void Draw(const std::string& frame);

    bool active_ = false;
    bool canShow_ = false;  // standard error is a terminal and the bar was not removed
    std::string label_;
    std::string lastFrame_;
    Clock::time_point lastDraw_;
};

}  // namespace cli
}  // namespace kagiroku
