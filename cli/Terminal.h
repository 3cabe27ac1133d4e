// The terminal side of the command line. The rules:
//  - what needs the user (password prompts) goes to the terminal itself
//    (/dev/tty) and never to standard output or standard error;
//  - every other message goes to standard error, prefixed "kagiroku: ",
//    short, lowercase and without a closing period;
//  - results meant for scripts (check, info, genpass) go to standard output.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kagiroku {
namespace cli {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// A failure that ends the command. main reports it and exits with status.
struct Failure {
    std::string message;
    std::string hint;
    int status = ExitFailure;
};

[[noreturn]] void Fail(const std::string& message, const std::string& hint = "");
[[noreturn]] void FailUsage(const std::string& message, const std::string& hint);

// "kagiroku: <text>" on standard error.
void Note(const std::string& text);
void Warn(const std::string& text);
// "kagiroku: error: <message>" and "kagiroku: hint: <hint>" on standard error.
void ReportFailure(const Failure& failure);

enum class LineResult { Line, Empty, TooLong, Error };

// One line from fd, read byte by byte so that nothing after it is consumed,
// without its "\n" or "\r\n". Empty: the input ended before any byte.
// TooLong: more than 4096 bytes before the line ending.
LineResult ReadLine(int fd, std::string& line);

// Shows prompt on the terminal and reads one line there without echo; the
// line ending is dropped. False when there is no terminal to ask on, or it
// was closed before a line ended.
bool ReadSecretLine(const std::string& prompt, std::string& line);

// A progress bar on standard error for one long run, drawn only when standard
// error is a terminal and the file is above 64 MiB. The run's steps report no
// progress of their own, so a thread watches the files they write grow: each
// stage is a file that the run creates or rewrites, in order, and the bar
// follows the last stage whose file has been touched since the watch began.
class ProgressWatch {
public:
    struct Stage {
        std::string label;
        std::string path;
        int64_t total;  // 0: the size the previous stage's file ended with
    };

    ProgressWatch(int64_t fileSize, std::vector<Stage> stages);
    ~ProgressWatch();
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // Stops watching and takes the bar off the screen (also done when it goes).
    void Stop();

private:
    struct Watched;
    void Run();
    void DrawOnce();

    std::vector<Watched> stages_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawn_ = false;
    std::string lastFrame_;
};

}  // namespace cli
}  // namespace kagiroku
