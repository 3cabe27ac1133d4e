// Messages on standard error, password prompts on the terminal, and the progress bar.
#include "cli/Terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace kagiroku {
namespace cli {

namespace {

constexpr int64_t ProgressThreshold = 64LL * 1024 * 1024;
constexpr int BarWidth = 30;
constexpr std::size_t MaxLine = 4096;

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

// While echo is off, a signal that ends the program must give the terminal
// its echo back first.
int g_ttyFd = -1;
struct termios g_savedTermios;
const int g_restoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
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
        for (std::size_t i = 0; i < SignalCount; ++i) sigaction(g_restoreSignals[i], &old_[i], nullptr);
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

void Fail(const std::string& message, const std::string& hint) {
    throw Failure{message, hint, ExitFailure};
}

void FailUsage(const std::string& message, const std::string& hint) {
    throw Failure{message, hint, ExitUsage};
}

void Note(const std::string& text) {
    WriteAll(STDERR_FILENO, "kagiroku: " + text + "\n");
}

void Warn(const std::string& text) {
    Note("warning: " + text);
}

void ReportFailure(const Failure& failure) {
    std::string text = "kagiroku: error: " + failure.message + "\n";
    if (!failure.hint.empty()) text += "kagiroku: hint: " + failure.hint + "\n";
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
        WriteAll(fd == STDIN_FILENO ? STDERR_FILENO : fd, prompt);
        ok = ReadLine(fd, line) == LineResult::Line;
    }
    if (own) close(fd);
    return ok;
}

struct ProgressWatch::Watched {
    Stage stage;
    bool existed;        // at the start of the watch
    struct stat before;  // its state then
};

namespace {

bool Touched(const std::string& path, bool existed, const struct stat& before, struct stat& now) {
    if (stat(path.c_str(), &now) != 0) return false;
    if (!existed) return true;
    return now.st_ino != before.st_ino || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
}

std::string Bar(const std::string& label, int64_t done, int64_t total) {
    if (total <= 0) return label + " " + std::to_string(done >> 20) + " MiB";
    int percent = static_cast<int>(std::min(done, total) * 100 / total);
    int filled = percent * BarWidth / 100;
    char tail[16];
    std::snprintf(tail, sizeof tail, "] %3d%%", percent);
    return label + " [" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + tail;
}

}  // namespace

ProgressWatch::ProgressWatch(int64_t fileSize, std::vector<Stage> stages) {
    if (fileSize <= ProgressThreshold || stages.empty() || !isatty(STDERR_FILENO)) return;
    for (Stage& stage : stages) {
        Watched w{std::move(stage), false, {}};
        w.existed = stat(w.stage.path.c_str(), &w.before) == 0;
        stages_.push_back(std::move(w));
    }
    // The first stage shows at once, before its file exists, so that even a
    // quick run shows what it does.
    lastFrame_ = Bar(stages_.front().stage.label, 0, stages_.front().stage.total);
    WriteAll(STDERR_FILENO, "\rkagiroku: " + lastFrame_ + "\033[K");
    drawn_ = true;
    thread_ = std::thread([this] { Run(); });
}

ProgressWatch::~ProgressWatch() { Stop(); }

void ProgressWatch::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    if (drawn_) WriteAll(STDERR_FILENO, "\r\033[K");
}

void ProgressWatch::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) DrawOnce();
}

void ProgressWatch::DrawOnce() {
    int64_t total = 0, done = 0, previousSize = 0;
    const Stage* current = nullptr;
    for (const Watched& w : stages_) {
        struct stat now;
        if (!Touched(w.stage.path, w.existed, w.before, now)) break;
        current = &w.stage;
        total = w.stage.total > 0 ? w.stage.total : previousSize;
        done = now.st_size;
        previousSize = now.st_size;
    }
    if (!current) return;
    std::string frame = Bar(current->label, done, total);
    if (frame == lastFrame_) return;
    WriteAll(STDERR_FILENO, "\rkagiroku: " + frame + "\033[K");
    lastFrame_ = frame;
}

}  // namespace cli
}  // namespace kagiroku
