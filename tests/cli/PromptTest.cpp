// The password prompt of the command line, driven through a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

namespace test = kagiroku::test;

// One run of the program with a terminal for all of its standard streams,
// as a user at a shell would have it.
class TerminalSession {
public:
    // runAs: a user id the program runs as instead (0: this process's own).
    TerminalSession(const std::string& folder, const std::vector<std::string>& args, uid_t runAs = 0) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            if (runAs != 0 && (setgid(runAs) != 0 || setuid(runAs) != 0)) _exit(126);
            std::vector<char*> argv{const_cast<char*>(KAGIROKU_PROGRAM)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KAGIROKU_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~TerminalSession() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    bool Started() const { return pid_ > 0; }

    // Reads what the terminal shows until text appears; false after 20 s or
    // when the program ended first.
    bool WaitFor(const std::string& text) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (shown_.find(text, seen_) == std::string::npos) {
            if (Clock::now() > deadline || ReadSome() == Got::Closed) return false;
        }
        seen_ = shown_.find(text, seen_) + text.size();
        return true;
    }

    void Type(const std::string& text) {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Waits for the program to end (20 s at most), keeping what it shows;
    // its exit status.
    int Finish() {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        while (ReadSome() != Got::Closed && Clock::now() < deadline) {}
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

    const std::string& Shown() const { return shown_; }
    void Signal(int sig) { kill(pid_, sig); }
    pid_t Pid() const { return pid_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Got { Data, Nothing, Closed };

    Got ReadSome() {
        struct pollfd p {
            master_, POLLIN, 0
        };
        if (poll(&p, 1, 200) <= 0) return Got::Nothing;
        char buffer[512];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return Got::Closed;  // EIO once the program's side is closed
        shown_.append(buffer, static_cast<std::size_t>(n));
        return Got::Data;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string shown_;
    std::size_t seen_ = 0;
};

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override { test::WriteFile(dir_ / "a.txt", "the plain text of a.txt\n"); }

    bool Exists(const std::string& name) const { return test::PathExists(dir_ / name); }

    // Answers encrypt's two prompts.
    static void AnswerTwice(TerminalSession& run, const std::string& first, const std::string& second) {
        ASSERT_TRUE(run.WaitFor("password: ")) << run.Shown();
        run.Type(first + "\n");
        ASSERT_TRUE(run.WaitFor("password again: ")) << run.Shown();
        run.Type(second + "\n");
    }

    // A sparse file of the given size, and a password file "pw" (private, as a password file should be).
    void MakeLargeFile(const std::string& name, off_t size, const std::string& password = "Sesame-42") {
        test::MakeLargeFile(dir_ / name, static_cast<std::uint64_t>(size));
        test::WriteFile(dir_ / "pw", password + "\n");
        chmod((dir_ / "pw").c_str(), 0600);
    }

    test::TempFolder dir_{"prompt"};
};

constexpr off_t ProgressThreshold = 64 * 1024 * 1024;

TEST_F(PromptTest, EncryptAsksTwiceWithoutEchoAndDecryptOnce) {
    {
        TerminalSession run(dir_.Path(), {"encrypt", "a.txt"});
        ASSERT_TRUE(run.Started());
        AnswerTwice(run, "Sesame-42", "Sesame-42");
        EXPECT_EQ(run.Finish(), 0) << run.Shown();
        EXPECT_EQ(run.Shown().find("Sesame"), std::string::npos) << run.Shown();
        EXPECT_NE(run.Shown().find("wrote 'a.&xt'"), std::string::npos) << run.Shown();
    }
    ASSERT_EQ(std::rename((dir_ / "a.txt").c_str(), (dir_ / "a.orig").c_str()), 0);
    {
        TerminalSession run(dir_.Path(), {"decrypt", "a.&xt"});
        ASSERT_TRUE(run.WaitFor("password: ")) << run.Shown();
        run.Type("Sesame-42\n");
        EXPECT_EQ(run.Finish(), 0) << run.Shown();
        EXPECT_EQ(run.Shown().find("Sesame"), std::string::npos) << run.Shown();
        EXPECT_EQ(run.Shown().find("again"), std::string::npos) << run.Shown();
    }
    EXPECT_EQ(test::ReadFile(dir_ / "a.txt"), "the plain text of a.txt\n");
}

TEST_F(PromptTest, DifferentSecondEntryWritesNothing) {
    TerminalSession run(dir_.Path(), {"encrypt", "a.txt"});
    AnswerTwice(run, "Sesame-42", "Sesame-43");
    EXPECT_EQ(run.Finish(), 1) << run.Shown();
    EXPECT_NE(run.Shown().find("passwords didn't match"), std::string::npos) << run.Shown();
    EXPECT_FALSE(Exists("a.&xt"));
    EXPECT_FALSE(Exists("a.~@@"));
}

// The format's rule is checked on the first entry: a password too short is
// refused before it would be typed again, and asked for anew with the reason,
// three times at most.
TEST_F(PromptTest, ATooShortPasswordIsRefusedBeforeTheSecondPrompt) {
    for (const char* format : {"1", "2"}) {
        TerminalSession run(dir_.Path(), {"encrypt", "--quiet", "--format", format, "a.txt"});
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(run.WaitFor("password: ")) << run.Shown();
            run.Type("abc\n");
            if (i < 2) {
                ASSERT_TRUE(run.WaitFor("the password is shorter than 4 bytes; try again")) << run.Shown();
            }
        }
        EXPECT_EQ(run.Finish(), 1) << run.Shown();
        EXPECT_NE(run.Shown().find("error: the password is shorter than 4 bytes"), std::string::npos) << run.Shown();
        EXPECT_EQ(run.Shown().find("password again"), std::string::npos) << run.Shown();
        EXPECT_FALSE(Exists("a.&xt"));
    }
}

TEST_F(PromptTest, EndOfInputAtThePromptIsNoPassword) {
    TerminalSession run(dir_.Path(), {"encrypt", "a.txt"});
    ASSERT_TRUE(run.WaitFor("password: ")) << run.Shown();
    run.Type("\x04");
    EXPECT_EQ(run.Finish(), 1) << run.Shown();
    EXPECT_NE(run.Shown().find("no password given"), std::string::npos) << run.Shown();
    EXPECT_FALSE(Exists("a.&xt"));
}

// Runs a command on the terminal and checks what the bar shows: the first
// stage opens what it shows with an empty bar, the run's reports then fill
// each stage's bar in turn (the frames in between depend on timing; a stage's
// full bar always comes), and the bar is cleared right before the closing message.
void ExpectBarThen(const std::string& folder, const std::vector<std::string>& args,
                   const std::vector<std::string>& stages, const std::string& closing) {
    TerminalSession run(folder, args);
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    const std::string& shown = run.Shown();
    // Only warnings (format 1's) come before the first frame.
    const std::size_t first = shown.find("\rkagiroku: " + stages.front() + " [" + std::string(30, '.') + "]   0%");
    ASSERT_NE(first, std::string::npos) << shown;
    for (std::size_t line = 0; line < first; line = shown.find('\n', line) + 1)
        EXPECT_EQ(shown.compare(line, 19, "kagiroku: warning: "), 0) << shown;
    std::size_t at = 0;
    for (const std::string& stage : stages) {
        at = shown.find("\rkagiroku: " + stage + " [" + std::string(30, '#') + "] 100%\033[K", at);
        ASSERT_NE(at, std::string::npos) << "no full bar for " << stage << " in order: " << shown;
    }
    std::size_t last = shown.find("kagiroku: " + closing, at);
    ASSERT_NE(last, std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("\r\033[K", last), last - 4) << "the bar is cleared before the closing message";
}

TEST_F(PromptTest, LargeFileShowsProgressOnTheTerminal) {
    MakeLargeFile("big.bin", ProgressThreshold + 1);
    ExpectBarThen(dir_.Path(), {"encrypt", "--format", "1", "--password-file", "pw", "-o", "big.k1", "big.bin"},
                  {"enciphering"}, "wrote big.k1");
    ExpectBarThen(dir_.Path(), {"encrypt", "--kdf-cost", "16", "--password-file", "pw", "-o", "big.k2", "big.bin"},
                  {"enciphering"}, "wrote big.k2");
    ASSERT_EQ(std::rename((dir_ / "big.bin").c_str(), (dir_ / "orig").c_str()), 0);
    ExpectBarThen(dir_.Path(), {"decrypt", "--password-file", "pw", "big.k1"}, {"restoring"}, "restored big.bin");
    ASSERT_EQ(std::remove((dir_ / "big.bin").c_str()), 0);
    ExpectBarThen(dir_.Path(), {"decrypt", "--password-file", "pw", "big.k2"}, {"restoring"}, "restored big.bin");
}

TEST_F(PromptTest, FileAtTheThresholdShowsNoBar) {
    MakeLargeFile("big.bin", ProgressThreshold);
    TerminalSession run(dir_.Path(), {"encrypt", "--format", "1", "--password-file", "pw", "big.bin"});
    EXPECT_EQ(run.Finish(), 0) << run.Shown();
    EXPECT_EQ(run.Shown().find("["), std::string::npos) << run.Shown();
}

// Ctrl-C (SIGINT) or SIGTERM in the middle of a long run: exit status 130,
// nothing of the run left, and a file the run would have replaced as it was.
TEST_F(PromptTest, AnInterruptMidRunLeavesNothingBehind) {
    MakeLargeFile("big.bin", 768 * 1024 * 1024);
    {
        TerminalSession make(dir_.Path(),
                             {"encrypt", "--format", "1", "--password-file", "pw", "-o", "made.k1", "big.bin"});
        ASSERT_EQ(make.Finish(), 0) << make.Shown();
    }
    test::WriteFile(dir_ / "old.k", "the file that was here");
    struct Case {
        const char* what;
        int signal;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"format 1 encrypt",
         SIGINT,
         {"encrypt", "--format", "1", "-f", "--password-file", "pw", "-o", "old.k", "big.bin"}},
        {"format 2 encrypt",
         SIGTERM,
         {"encrypt", "--kdf-cost", "10", "-f", "--password-file", "pw", "-o", "old.k", "big.bin"}},
        {"format 1 decrypt", SIGINT, {"decrypt", "-f", "--password-file", "pw", "made.k1"}},
        // The terminal closed, and the quit key.
        {"format 2 encrypt, hang-up",
         SIGHUP,
         {"encrypt", "--kdf-cost", "10", "-f", "--password-file", "pw", "-o", "old.k", "big.bin"}},
        {"format 1 decrypt, quit", SIGQUIT, {"decrypt", "-f", "--password-file", "pw", "made.k1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalSession run(dir_.Path(), c.args);
        // Interrupted once the bar shows work done.
        ASSERT_TRUE(run.WaitFor("#")) << run.Shown();
        run.Signal(c.signal);
        EXPECT_EQ(run.Finish(), 130) << run.Shown();
        EXPECT_NE(run.Shown().find("interrupted"), std::string::npos) << run.Shown();
        EXPECT_EQ(test::ReadFile(dir_ / "old.k"), "the file that was here");
        for (const char* name : {"old.~@@", "big.~@@", "made.~@@"})
            EXPECT_FALSE(Exists(name)) << name;
        EXPECT_TRUE(Exists("big.bin"));
    }
}

// --delete-source keeps a source that another program replaces or writes to
// while it is encrypted, says why, and the run still succeeds.
TEST_F(PromptTest, DeleteSourceKeepsASourceChangedDuringTheRun) {
    struct Case {
        const char* what;
        const char* meanwhile;
        const char* said;
    };
    const Case cases[] = {
        {"appended to", "echo more >> big.bin", "big.bin was kept: it was written to while it was encrypted"},
        {"replaced", "echo new > new.bin && mv new.bin big.bin",
         "big.bin was kept: its name now leads to another file than the one encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeLargeFile("big.bin", 768 * 1024 * 1024);
        std::remove((dir_ / "big.k").c_str());
        TerminalSession run(dir_.Path(), {"encrypt", "--kdf-cost", "10", "--delete-source", "--password-file", "pw",
                                          "-o", "big.k", "big.bin"});
        ASSERT_TRUE(run.WaitFor("#")) << run.Shown();
        ASSERT_EQ(std::system(("cd '" + dir_.Path() + "' && " + c.meanwhile).c_str()), 0);
        EXPECT_EQ(run.Finish(), 0) << run.Shown();
        EXPECT_NE(run.Shown().find("wrote big.k"), std::string::npos) << run.Shown();
        EXPECT_NE(run.Shown().find(c.said), std::string::npos) << run.Shown();
        EXPECT_TRUE(Exists("big.bin"));
    }
}

// The first line of /proc/PID/status that starts with key, without the key.
std::string StatusLine(pid_t pid, const std::string& key) {
    std::istringstream status(test::ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return "";
}

// How many times `secret` appears in the readable memory of a stopped
// process; -1 when its memory cannot be read at all.
int CopiesInMemory(pid_t pid, const std::string& secret) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const int mem = open((proc + "/mem").c_str(), O_RDONLY);
    if (mem < 0) return -1;
    std::istringstream maps(test::ReadFile(proc + "/maps"));
    int copies = 0;
    std::vector<char> buffer(1 << 20);
    for (std::string line; std::getline(maps, line);) {
        unsigned long long start = 0, end = 0;
        char perms[8] = "";
        if (std::sscanf(line.c_str(), "%llx-%llx %7s", &start, &end, perms) != 3 || perms[0] != 'r') continue;
        // Beyond this the mapping is a reservation (a sanitizer's shadow), not
        // memory the program filled.
        if (end - start > (1ULL << 32)) continue;
        // Chunks overlap by the secret's length less one, so that no copy is cut at a seam.
        for (unsigned long long at = start; at < end;) {
            const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(buffer.size(), end - at));
            const ssize_t got = pread(mem, buffer.data(), want, static_cast<off_t>(at));
            if (got <= 0) break;  // [vvar] and the like
            const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
            // A copy cannot lie wholly in the overlap, so each is counted once.
            for (std::size_t found = chunk.find(secret); found != std::string_view::npos;
                 found = chunk.find(secret, found + 1))
                ++copies;
            if (at + static_cast<unsigned long long>(got) >= end) break;
            at += static_cast<unsigned long long>(got) - (secret.size() - 1);
        }
    }
    close(mem);
    return copies;
}

// In the middle of a run the password is in memory once, in locked pages,
// and the process cannot be dumped or read by another process of its user.
TEST_F(PromptTest, ThePasswordIsHeldOnceInLockedMemory) {
    const std::string password = "a-long-password-seen-only-once-" + std::to_string(getpid());
    MakeLargeFile("big.bin", 768 * 1024 * 1024, password);
    TerminalSession run(dir_.Path(),
                        {"encrypt", "--kdf-cost", "10", "--password-file", "pw", "-o", "big.k", "big.bin"});
    ASSERT_TRUE(run.WaitFor("#")) << run.Shown();
    run.Signal(SIGSTOP);
    const int copies = CopiesInMemory(run.Pid(), password);
    [[maybe_unused]] const std::string locked = StatusLine(run.Pid(), "VmLck:");
    run.Signal(SIGCONT);
    run.Signal(SIGINT);
    EXPECT_EQ(run.Finish(), 130) << run.Shown();
    if (geteuid() == 0)
        EXPECT_EQ(copies, 1);  // root reads any process's memory
    else
        EXPECT_EQ(copies, -1) << "another process of the same user read the program's memory";
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer makes mlock do nothing, since it would lock its shadow too.)
    EXPECT_GT(std::atoi(locked.c_str()), 0) << "VmLck:" << locked;
#endif
}

TEST_F(PromptTest, TheProgramCannotBeDumped) {
    // A process that may be dumped has its /proc files owned by its user; one
    // that may not has them owned by root. Run as another user than root, so
    // that the two differ.
    const uid_t user = geteuid() == 0 ? 65534 : 0;
    TerminalSession run("/", {"encrypt", "--force", "--name", "x", "-o", "-", "-"}, user);
    ASSERT_TRUE(run.WaitFor("password: ")) << run.Shown();
    struct stat mem;
    ASSERT_EQ(stat(("/proc/" + std::to_string(run.Pid()) + "/mem").c_str(), &mem), 0);
    const std::string uid = StatusLine(run.Pid(), "Uid:");
    run.Signal(SIGKILL);
    run.Finish();
    EXPECT_NE(std::atoi(uid.c_str()), 0) << "Uid:" << uid;
    EXPECT_EQ(mem.st_uid, 0u);
}

}  // namespace
