// Standard input and output, and descriptors of files, as the sealed
// container's byte sources and sinks (for pipes).
#pragma once

#include <string>

#include "engine/core/ByteStream.h"

namespace kagiroku {
namespace cli {

// Reads a descriptor until its end; a read error raises IoError.
class FdSource : public ByteSource {
public:
    explicit FdSource(int fd) : fd_(fd) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override;

private:
    int fd_;
};

// Writes all of every buffer to a descriptor; a write error (a closed pipe
// included) raises IoError.
class FdSink : public ByteSink {
public:
    explicit FdSink(int fd) : fd_(fd) {}
    void Write(const std::uint8_t* buffer, std::size_t count) override;

private:
    int fd_;
};

// Writes text to standard output whole: what check, info, genpass, version
// and help print. A standard output that was closed at the start or that
// fails (a full disk, /dev/full) ends the command with a write error (exit
// status 1); a reader gone (SIGPIPE) ends it as an interrupt.
void PrintOut(const std::string& text);

}  // namespace cli
}  // namespace kagiroku
