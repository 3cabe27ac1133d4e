// A source taken in pieces, in turn, by two threads that each work the piece
// they took through to its end (enciphering it, writing it at its place in a
// file), so that reading, the cipher and writing run on both cores at once
// without handing bytes from one thread to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/ByteStream.h"

namespace kagiroku {

class PieceRun {
public:
    // A piece of the source, the worker's until it takes its next one; its
    // bytes may be changed in place.
    struct Piece {
        std::uint64_t index;  // 0, 1, 2... in the source's order
        std::uint8_t* data;
        std::size_t size;  // pieceSize but for the last piece (0 for an empty source)
        bool last;         // no byte follows
        int worker;        // 0: the caller's thread; 1: the second one
    };

    // Only for a source whose reads end without another program's help (a file).
    PieceRun(ByteSource& source, std::size_t pieceSize);
    // The buffers are wiped.
    ~PieceRun();
    PieceRun(const PieceRun&) = delete;
    PieceRun& operator=(const PieceRun&) = delete;

    // Calls work for every piece of the source, on the caller's thread and on
    // a second one at once (on the caller's alone where the system will not
    // start a thread); each thread takes the next piece when it is done with
    // its own. Returns once both stopped; then raises the first failure of a
    // read or of work, if any (after one, no piece more is taken).
    void Run(const std::function<void(const Piece&)>& work);
    // No piece after index is taken any more (those taken are still worked).
    void StopAfter(std::uint64_t index);

private:
    bool Take(int worker, Piece& piece);
    void Fail();

    ByteSource& source_;
    std::size_t pieceSize_;
    std::vector<std::uint8_t> buffers_[2];  // a piece and the byte read past it

    std::mutex mutex_;  // the source and everything below
    std::uint64_t next_ = 0;
    std::uint64_t stopAfter_ = UINT64_MAX;
    bool ended_ = false;
    bool carried_ = false;  // the byte read past the last piece taken, first of the next
    std::uint8_t carry_ = 0;
    std::exception_ptr failure_;
};

}  // namespace kagiroku
