// The read-ahead source: a ring of slots, filled in order by the reader and
// taken in order by the caller.
#include "engine/files/ReadAhead.h"

#include <algorithm>
#include <system_error>

#include "engine/core/SecretMemory.h"

namespace kagiroku {

ReadAhead::ReadAhead(ByteSource& source, std::size_t pieceSize, bool ahead, std::size_t slots)
    : source_(source),
      pieceSize_(pieceSize),
      slots_(ahead ? std::max<std::size_t>(slots, 3) : 2),
      buffer_(slots_ * pieceSize),
      sizes_(slots_),
      lasts_(slots_) {
    if (!ahead) return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // A limit on processes or memory: read on the caller's thread, slower but alike.
    }
}

ReadAhead::~ReadAhead() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }
    // The slots may hold plaintext.
    Wipe(buffer_.data(), buffer_.size());
}

bool ReadAhead::Fill(std::size_t slot, bool (*waitForNext)(ReadAhead&)) {
    sizes_[slot] = have_ + ReadFull(source_, Slot(slot) + have_, pieceSize_ - have_);
    have_ = 0;
    if (sizes_[slot] < pieceSize_) return true;
    // A whole piece: whether any byte follows is known only by reading it.
    if (!waitForNext(*this)) return true;
    std::uint8_t* next = Slot((slot + 1) % slots_);
    while (have_ == 0) {
        const std::size_t got = source_.Read(next, pieceSize_);
        if (got == 0) return true;
        have_ = got;
    }
    return false;
}

ReadAhead::Piece ReadAhead::Next() {
    if (!thread_.joinable()) {
        // The caller's piece goes back; the slot after it is free for the byte read ahead.
        const std::size_t slot = taken_;
        const bool last = Fill(slot, [](ReadAhead&) { return true; });
        taken_ = (slot + 1) % slots_;
        return {Slot(slot), sizes_[slot], last};
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_) {
        held_ = false;
        --busy_;
        changed_.notify_all();
    }
    changed_.wait(lock, [this] { return ready_ > 0 || failure_; });
    if (ready_ == 0) std::rethrow_exception(failure_);
    --ready_;
    held_ = true;
    const std::size_t slot = taken_;
    taken_ = (slot + 1) % slots_;
    return {Slot(slot), sizes_[slot], lasts_[slot] != 0};
}

void ReadAhead::Run() {
    // The reader owns the slot it fills; the one after it must be given back
    // before a byte is read ahead into it.
    const auto waitForNext = [](ReadAhead& self) {
        std::unique_lock<std::mutex> lock(self.mutex_);
        self.changed_.wait(lock, [&self] { return self.stop_ || self.busy_ + 2 <= self.slots_; });
        return !self.stop_;
    };
    try {
        for (std::size_t slot = 0;; slot = (slot + 1) % slots_) {
            const bool last = Fill(slot, waitForNext);
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
            lasts_[slot] = last;
            ++ready_;
            ++busy_;
            changed_.notify_all();
            if (last) return;
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
        changed_.notify_all();
    }
}

}  // namespace kagiroku
