// Messages on standard error, password prompts on the terminal, and the progress bar.
#include "cli/Terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "engine/core/Progress.h"
#include "engine/text/WideText.h"

namespace kagiroku {
namespace cli {

namespace {

constexpr int64_t ProgressThreshold = 64LL * 1024 * 1024;
constexpr int BarWidth = 30;
constexpr std::chrono::milliseconds FrameInterval(100);

void WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// One frame: the label, the bar and the percentage done (0 while the total is unknown).
std::string Bar(const std::string& label, int64_t done, int64_t total) {
    int percent = total > 0 ? static_cast<int>(std::min(done, total) * 100 / total) : 0;
    int filled = percent * BarWidth / 100;
    char tail[16];
    std::snprintf(tail, sizeof tail, "] %3d%%", percent);
    return label + " [" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + tail;
}

// While echo is off, a signal that ends the program must give the terminal
// its echo back first.
int g_ttyFd = -1;
struct termios g_savedTermios;
const int g_restoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU};
constexpr std::size_t SignalCount = sizeof g_restoreSignals / sizeof g_restoreSignals[0];

void RestoreTerminalAndReraise(int sig) {
    if (g_ttyFd >= 0) tcsetattr(g_ttyFd, TCSAFLUSH, &g_savedTermios);
    signal(sig, SIG_DFL);
    raise(sig);
}

class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd, &g_savedTermios) != 0) return;
        struct termios quiet = g_savedTermios;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL | ICANON;
        g_ttyFd = fd;
        for (std::size_t i = 0; i < SignalCount; ++i) {
            struct sigaction action {};
            action.sa_handler = RestoreTerminalAndReraise;
            sigaction(g_restoreSignals[i], &action, &old_[i]);
        }
        active_ = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (g_ttyFd < 0) return;
        if (active_) tcsetattr(fd_, TCSAFLUSH, &g_savedTermios);
        for (std::size_t i = 0; i < SignalCount; ++i)
            sigaction(g_restoreSignals[i], &old_[i], nullptr);
        g_ttyFd = -1;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    bool active_ = false;
    struct sigaction old_[SignalCount];
};

}  // namespace

namespace {

// Characters a terminal acts on or that reorder what is shown: C1 controls
// (U+009B is a CSI), bidirectional embeddings, overrides and isolates.
bool IsHidden(std::uint32_t code) {
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

void AppendEscaped(std::string& out, unsigned char c) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    out += escaped;
}

// text with every byte a terminal could act on, or that is no visible text,
// as \xNN: ASCII controls and DEL, C1 controls and the marks that reorder
// text. A stray byte that is no UTF-8 is escaped too when it could be read as
// C1 (0x80-0x9F), or always with allStray. shellQuotes: "\" and "'" get a
// backslash, as inside $'...'.
std::string Escaped(const std::string& text, bool allStray, bool shellQuotes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                AppendEscaped(out, c);
            else if (shellQuotes && (c == '\\' || c == '\''))
                out += std::string("\\") + static_cast<char>(c);
            else
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t n = Utf8SequenceAt(text, i, code);
        if (n == 0) {
            if (allStray || c <= 0x9F)
                AppendEscaped(out, c);
            else
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (IsHidden(code))
                AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
            else
                out.push_back(text[i + k]);
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string Printable(const std::string& text) { return Escaped(text, false, false); }

namespace {

bool ShellSafe(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c == '%' || c == '+' || c == '=' || c == ':' || c == ',' || c == '.' || c == '/' || c == '-';
}

}  // namespace

std::string Quoted(const std::string& name) {
    if (name.empty()) return "''";
    bool plain = true;    // nothing the shell acts on
    bool visible = true;  // printable ASCII and visible UTF-8 only
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F) visible = false;
            if (!ShellSafe(c)) plain = false;
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t n = Utf8SequenceAt(name, i, code);
        if (n == 0 || IsHidden(code)) {
            visible = false;
            i += n == 0 ? 1 : n;
        } else {
            i += n;
        }
    }
    if (plain && visible) return name;
    if (visible) {
        std::string out = "'";
        for (char c : name)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    // ANSI-C quoting: every byte a terminal could act on, or that is no
    // visible text, as \xNN.
    return "$'" + Escaped(name, true, true) + "'";
}

namespace {

volatile sig_atomic_t g_interrupted = 0;

void NoteInterrupt(int) { g_interrupted = 1; }

bool g_closed[3] = {false, false, false};

}  // namespace

void SecureStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        g_closed[fd] = true;
        // open takes the lowest free number: this one.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd) _exit(ExitFailure);
    }
}

bool StandardInputClosed() { return g_closed[STDIN_FILENO]; }

bool StandardOutputClosed() { return g_closed[STDOUT_FILENO]; }

void CatchInterrupts() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGPIPE}) {
        struct sigaction action {};
        action.sa_handler = NoteInterrupt;
        sigaction(sig, &action, nullptr);
    }
    signal(SIGXFSZ, SIG_IGN);
}

bool Interrupted() { return g_interrupted != 0; }

void StopIfInterrupted() {
    if (Interrupted()) throw Cancelled();
}

namespace {
bool g_quiet = false;
}  // namespace

void KeepOnlyErrors(bool quiet) { g_quiet = quiet; }

void Note(const std::string& text) {
    if (!g_quiet) WriteAll(STDERR_FILENO, "kagiroku: " + Printable(text) + "\n");
}

void Warn(const std::string& text) { Note("warning: " + text); }

void ReportFailure(const Failure& failure) {
    std::string text = "kagiroku: error: " + Printable(failure.message) + "\n";
    if (!failure.hint.empty()) text += "kagiroku: hint: " + Printable(failure.hint) + "\n";
    WriteAll(STDERR_FILENO, text);
}

LineResult ReadLine(int fd, std::string& line) {
    line.clear();
    line.reserve(MaxLine);
    for (;;) {
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LineResult::Error;
        if (n == 0) {
            if (line.empty()) return LineResult::Empty;
            break;
        }
        if (c == '\n') break;
        if (line.size() >= MaxLine) return LineResult::TooLong;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return LineResult::Line;
}

bool ReadSecretLine(const std::string& prompt, std::string& line) {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    bool own = fd >= 0;
    if (!own) {
        if (!isatty(STDIN_FILENO)) return false;
        fd = STDIN_FILENO;
    }
    bool ok;
    {
        // Echo goes off before the prompt shows, so that nothing typed after
        // the prompt can be echoed.
        EchoOff quiet(fd);
        const int shown = fd == STDIN_FILENO ? STDERR_FILENO : fd;
        WriteAll(shown, prompt);
        ok = ReadLine(fd, line) == LineResult::Line;
        // Without a line ending nothing echoed one (Ctrl-D): what follows starts a line of its own.
        if (!ok) WriteAll(shown, "\n");
    }
    if (own) close(fd);
    return ok;
}

ProgressBar::ProgressBar(int64_t fileSize, const std::string& firstLabel) {
    canShow_ = !g_quiet && isatty(STDERR_FILENO) != 0;
    if (fileSize <= ProgressThreshold || !canShow_) return;
    active_ = true;
    label_ = firstLabel;
    Draw(Bar(firstLabel, 0, 0));
}

ProgressBar::~ProgressBar() { Remove(); }

void ProgressBar::Show(const std::string& label, int64_t done, int64_t total) {
    // A stage larger than its input (an archive's members unpacked) brings the bar out.
    if (!active_ && canShow_ && total > ProgressThreshold) {
        active_ = true;
        Draw(Bar(label, done, total));
        label_ = label;
        return;
    }
    if (!active_) return;
    const bool mustShow = label != label_ || done >= total;
    if (!mustShow && Clock::now() - lastDraw_ < FrameInterval) return;
    label_ = label;
    std::string frame = Bar(label, done, total);
    if (frame != lastFrame_) Draw(frame);
}

void ProgressBar::Remove() {
    canShow_ = false;
    if (!active_) return;
    active_ = false;
    WriteAll(STDERR_FILENO, "\r\033[K");
}

void ProgressBar::Draw(const std::string& frame) {
    WriteAll(STDERR_FILENO, "\rkagiroku: " + frame + "\033[K");
    lastFrame_ = frame;
    lastDraw_ = Clock::now();
}

}  // namespace cli
}  // namespace kagiroku
