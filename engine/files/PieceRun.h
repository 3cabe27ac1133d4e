// A source taken in pieces, in turn, by two threads that each work the piece
// they took through to its end (enciphering it, writing it at its place in a
// file), so that reading, the cipher and writing run on both cores at once
// without handing bytes from one thread to another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/ByteStream.h"

namespace kagiroku {

// A buffer of one thread's: made on its first use, its bytes not cleared
// (pages never used are never touched), and wiped when dropped as far as
// they were used.
class WorkBuffer {
public:
    WorkBuffer() = default;
    ~WorkBuffer();
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    // The buffer, of size bytes (the same size at every call).
    std::uint8_t* Data(std::size_t size);
    // Its first count bytes hold what is to be wiped.
    void Used(std::size_t count) {
        if (count > used_) used_ = count;
    }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t used_ = 0;
};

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
    ~PieceRun() = default;
    PieceRun(const PieceRun&) = delete;
    PieceRun& operator=(const PieceRun&) = delete;

    // What work does with a piece: the bytes done by it, for progress.
    using Work = std::function<std::size_t(const Piece&)>;
    // Progress: the bytes done by all pieces worked so far.
    using Report = std::function<void(std::int64_t done)>;

    // Calls work for every piece of the source, on the caller's thread and on
    // a second one at once (on the caller's alone where the system will not
    // start a thread); each thread takes the next piece when it is done with
    // its own. report, when given, is called once for every piece worked,
    // always on the caller's thread (what it raises stops the run as a
    // failure of work does). Returns once both threads stopped; then raises
    // the first failure of a read, of work or of report, if any (after one,
    // no piece more is taken).
    void Run(const Work& work, const Report& report = {});
    // No piece after index is taken any more (those taken are still worked).
    void StopAfter(std::uint64_t index);

private:
    bool Take(int worker, Piece& piece);
    void Worked(std::size_t bytes);
    // Tells report what was worked since it was last told.
    void Tell(const Report& report);
    void Fail();

    ByteSource& source_;
    std::size_t pieceSize_;
    WorkBuffer buffers_[2];  // a piece and the byte read past it

    std::mutex mutex_;  // the source and everything below
    std::uint64_t next_ = 0;
    std::uint64_t stopAfter_ = UINT64_MAX;
    bool ended_ = false;
    bool carried_ = false;  // the byte read past the last piece taken, first of the next
    std::uint8_t carry_ = 0;
    std::int64_t done_ = 0;
    std::vector<std::int64_t> untold_;  // done_ after each piece worked since report was last called
    std::exception_ptr failure_;
};

}  // namespace kagiroku
