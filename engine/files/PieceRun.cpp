// The piece run: the source is read under a lock, one piece at a time, and
// each piece is worked by the thread that read it.
#include "engine/files/PieceRun.h"

#include <system_error>
#include <thread>

#include "engine/core/SecretMemory.h"

namespace kagiroku {

WorkBuffer::~WorkBuffer() {
    // What it held may be plaintext.
    if (data_) Wipe(data_.get(), used_);
}

std::uint8_t* WorkBuffer::Data(std::size_t size) {
    if (!data_) data_.reset(new std::uint8_t[size]);
    return data_.get();
}

PieceRun::PieceRun(ByteSource& source, std::size_t pieceSize) : source_(source), pieceSize_(pieceSize) {}

void PieceRun::Run(const Work& work, const Report& report) {
    // The caller takes the first piece: a run of one piece is the caller's alone.
    Piece first{};
    if (!Take(0, first)) return;
    std::thread second;
    if (!first.last) {
        try {
            second = std::thread([this, &work] {
                try {
                    for (Piece piece{}; Take(1, piece);)
                        Worked(work(piece));
                } catch (...) {
                    Fail();
                }
            });
        } catch (const std::system_error&) {
            // A limit on processes or memory: the caller works every piece, slower but alike.
        }
    }
    try {
        Worked(work(first));
        Tell(report);
        for (Piece piece{}; Take(0, piece);) {
            Worked(work(piece));
            Tell(report);
        }
    } catch (...) {
        Fail();
    }
    if (second.joinable()) second.join();
    if (!failure_) {
        // The pieces the second thread worked after the caller's last one.
        try {
            Tell(report);
        } catch (...) {
            Fail();
        }
    }
    if (failure_) std::rethrow_exception(failure_);
}

void PieceRun::Worked(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ += static_cast<std::int64_t>(bytes);
    untold_.push_back(done_);
}

void PieceRun::Tell(const Report& report) {
    std::vector<std::int64_t> told;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        told.swap(untold_);
    }
    if (!report) return;
    for (const std::int64_t done : told)
        report(done);
}

void PieceRun::StopAfter(std::uint64_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < stopAfter_) stopAfter_ = index;
}

void PieceRun::Fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
}

bool PieceRun::Take(int worker, Piece& piece) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_ || failure_ || next_ > stopAfter_) return false;
    // One byte past the piece tells whether it is the last.
    std::uint8_t* data = buffers_[worker].Data(pieceSize_ + 1);
    std::size_t have = 0;
    if (carried_) data[have++] = carry_;
    try {
        have += ReadFull(source_, data + have, pieceSize_ + 1 - have);
    } catch (...) {
        buffers_[worker].Used(pieceSize_ + 1);  // whatever the failed read left there
        throw;
    }
    buffers_[worker].Used(have);
    piece.index = next_++;
    piece.data = data;
    piece.worker = worker;
    piece.last = have <= pieceSize_;
    piece.size = piece.last ? have : pieceSize_;
    carried_ = !piece.last;
    if (carried_) carry_ = data[pieceSize_];
    ended_ = piece.last;
    return true;
}

}  // namespace kagiroku
