// Runs the stub's POSIX console build as its own process, with its input from a
// pipe or from a pseudo-terminal.
#include "StubProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace kagiroku::stubtest {
namespace {

[[noreturn]] void ExecStub(const StubLaunch& launch) {
    if (!launch.workingDir.empty() && chdir(launch.workingDir.c_str()) != 0) _exit(126);
    if (launch.fileSizeLimit) {
        // A write beyond the limit then fails with EFBIG instead of a signal.
        const rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit), static_cast<rlim_t>(launch.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(launch.ownPath.c_str()));
    for (const std::string& word : launch.words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(launch.program.empty() ? KAGIROKU_STUB_PROGRAM : launch.program.c_str(), argv.data());
    _exit(127);
}

int WaitStatus(pid_t pid) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
}

// Reads from fd until it ends or 20 seconds pass; stops early once `until`
// appears (when given) at `from` or later.
void ReadInto(int fd, std::string& output, const std::string& until = {}, size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        if (!until.empty() && output.find(until, from) != std::string::npos) return;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // end of output (EIO once a terminal's last user is gone)
        output.append(buffer, static_cast<size_t>(n));
    }
}

// Waits up to 20 seconds for the terminal to stop echoing what is typed.
void AwaitNoEcho(int terminal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    termios mode{};
    while (tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) && std::chrono::steady_clock::now() < deadline)
        usleep(10000);
}

// The stub started with pipes for its standard input and output.
struct PipedStub {
    pid_t pid = -1;
    int input = -1;   // what the stub reads
    int output = -1;  // what it writes
};

PipedStub StartPiped(const StubLaunch& launch) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        ExecStub(launch);
    }
    close(in[0]);
    close(out[1]);
    return {pid, in[1], out[0]};
}

}  // namespace

StubRun RunWithInput(const StubLaunch& launch, const std::string& input) {
    const PipedStub stub = StartPiped(launch);
    if (stub.pid < 0) return {};
    signal(SIGPIPE, SIG_IGN);  // the stub may not read all of its input
    if (!input.empty() && write(stub.input, input.data(), input.size()) < 0) {}
    close(stub.input);
    StubRun run;
    ReadInto(stub.output, run.output);
    close(stub.output);
    run.status = WaitStatus(stub.pid);
    return run;
}

StubRun RunAndInterrupt(const StubLaunch& launch, const std::string& whenExists) {
    const PipedStub stub = StartPiped(launch);
    if (stub.pid < 0) return {};
    const pid_t pid = stub.pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (access(whenExists.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {}
    kill(pid, SIGINT);
    StubRun run;
    ReadInto(stub.output, run.output);
    close(stub.output);
    close(stub.input);
    run.status = WaitStatus(pid);
    return run;
}

StubRun RunAtTerminal(const StubLaunch& launch, const std::string& keys, const std::string& prompt,
                      const std::vector<Keys>& later) {
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) return {};
    if (pid == 0) {
        // Output bytes pass untranslated; input keeps the terminal's defaults.
        termios mode{};
        tcgetattr(0, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tcsetattr(0, TCSANOW, &mode);
        if (!launch.inputFile.empty()) {
            const int in = open(launch.inputFile.c_str(), O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0) _exit(125);
            close(in);
        }
        ExecStub(launch);
    }
    StubRun run;
    std::vector<Keys> steps{{prompt, keys}};
    steps.insert(steps.end(), later.begin(), later.end());
    size_t seen = 0;
    for (const Keys& step : steps) {
        // Each prompt counts only in what came after the previous one.
        ReadInto(terminal, run.output, step.prompt, seen);
        seen = run.output.size();
        AwaitNoEcho(terminal);
        if (write(terminal, step.keys.data(), step.keys.size()) < 0) {}
    }
    ReadInto(terminal, run.output);
    close(terminal);
    run.status = WaitStatus(pid);
    return run;
}

}  // namespace kagiroku::stubtest
