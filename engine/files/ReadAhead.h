// A source taken in pieces of one size, each known to be the last or not when
// it is taken, read on a thread of its own ahead of the caller: with
// WriteBehind on the other side, reading, the caller's work and writing run
// side by side.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/ByteStream.h"

namespace kagiroku {

class ReadAhead {
public:
    // A piece of the source, the caller's until the next Next: pieceSize
    // bytes but for the last piece (which an empty source gives with size 0).
    // The caller may change its bytes in place.
    struct Piece {
        std::uint8_t* data;
        std::size_t size;
        bool last;  // no byte follows
    };

    // ahead: read on the second thread, slots pieces at most ahead of the
    // caller (slots >= 3). Only for a source whose reads end without another
    // program's help (a file): the thread is stopped only between reads.
    // Without ahead, or where the system will not start a thread, Next reads
    // on the caller's thread.
    ReadAhead(ByteSource& source, std::size_t pieceSize, bool ahead, std::size_t slots = 4);
    // Stops the thread after the read it is in; the buffers are wiped.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next piece, in the source's order; raises the failure of a read
    // once the pieces before it are taken. Not to be called after the last.
    Piece Next();

private:
    std::uint8_t* Slot(std::size_t slot) { return buffer_.data() + slot * pieceSize_; }
    // Fills slot after the `have` bytes already in it; whether the source
    // ended there. When it did not, the first bytes of the next piece are
    // read into the slot after it (which must be free), so that `last` is
    // known, and `have` counts them.
    bool Fill(std::size_t slot, bool (*waitForNext)(ReadAhead&));
    void Run();

    ByteSource& source_;
    std::size_t pieceSize_;
    std::size_t slots_;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::size_t> sizes_;
    std::vector<char> lasts_;
    std::size_t have_ = 0;  // the reader's: bytes read ahead into its next slot

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t ready_ = 0;  // pieces read and not yet taken
    std::size_t busy_ = 0;   // pieces read and not yet given back (the taken one too)
    std::size_t taken_ = 0;  // the slot of the next piece to take
    bool held_ = false;      // the caller holds the piece at taken_ - 1
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace kagiroku
