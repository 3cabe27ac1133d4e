// Descriptor and file adapters for the sealed streams.
#include "cli/Streams.h"

#include <unistd.h>

#include <cerrno>

#include "cli/Messages.h"
#include "cli/Terminal.h"
#include "engine/core/IoError.h"

namespace kagiroku {
namespace cli {

// Retries a read cut short by a signal (EINTR) and returns whatever one read gives, 0 meaning end
// of input; any other error becomes IoError.
std::size_t FdSource::Read(std::uint8_t* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = read(fd_, buffer, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw IoError(IoCodeFromErrno(errno));
    }
}

// Loops until every byte is written, since one write may take only part; a signal retries, and any
// other error throws IoError.
void FdSink::Write(const std::uint8_t* buffer, std::size_t count) {
    while (count > 0) {
        const ssize_t put = write(fd_, buffer, count);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw IoError(IoCodeFromErrno(errno));
        buffer += put;
        count -= static_cast<std::size_t>(put);
    }
}

// A stream closed at start now points at /dev/null, so without this check text would vanish
// silently. Because SIGPIPE is caught, a gone reader shows up here as EPIPE and ends the command
// as Cancelled.
void PrintOut(const std::string& text) {
    if (StandardOutputClosed()) throw StandardOutputIsClosed();
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EPIPE || Interrupted())) throw Cancelled();
        if (n < 0) throw StandardOutputFailed(IoCodeFromErrno(errno));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace cli
}  // namespace kagiroku
