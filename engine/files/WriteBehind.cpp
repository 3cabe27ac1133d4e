// The write-behind sink: a ring of buffers, one filled by the caller while
// those before it are written in turn.
#include "engine/files/WriteBehind.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/core/SecretMemory.h"

namespace kagiroku {

// Only the first buffer is sized here; the rest are sized when the thread starts, so a run that
// never fills a batch allocates one. slots below 2 are raised to 2.
WriteBehind::WriteBehind(ByteSink& target, std::size_t batchSize, std::size_t slots)
    : target_(target),
      batchSize_(batchSize),
      buffers_(std::max<std::size_t>(slots, 2)),
      full_(buffers_.size()),
      sizes_(buffers_.size()) {
    buffers_[0].resize(batchSize);
}

WriteBehind::~WriteBehind() {
    // Joining the thread first keeps it from writing out of a buffer while that buffer is wiped.
    Stop();
    // The buffers may hold plaintext.
    for (std::vector<std::uint8_t>& buffer : buffers_)
        if (!buffer.empty()) Wipe(buffer.data(), buffer.size());
}

void WriteBehind::Write(const std::uint8_t* buffer, std::size_t count) {
    while (count > 0) {
        // Copies only as much as fits in the buffer being filled: with batchSize 100, filled_ 70
        // and count 50, 30 bytes go in, the batch is handed over, and 20 start the next one.
        const std::size_t n = std::min(count, batchSize_ - filled_);
        std::memcpy(buffers_[filling_].data() + filled_, buffer, n);
        filled_ += n;
        buffer += n;
        count -= n;
        if (filled_ == batchSize_) HandOver();
    }
}

std::uint8_t* WriteBehind::Reserve(std::size_t count) {
    // A request that does not fit hands over the partial batch first, so the room returned is in
    // one piece; count above batchSize is not allowed.
    if (filled_ + count > batchSize_) HandOver();
    return buffers_[filling_].data() + filled_;
}

void WriteBehind::Commit(std::size_t count) {
    filled_ += count;
    if (filled_ == batchSize_) HandOver();
}

void WriteBehind::HandOver() {
    // The first handover starts the thread and sizes every buffer.
    if (!thread_.joinable() && !inline_) {
        for (std::vector<std::uint8_t>& buffer : buffers_)
            buffer.resize(batchSize_);
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // A limit on processes or memory: slower, but the same bytes.
            inline_ = true;
        }
    }
    if (inline_) {
        target_.Write(buffers_[filling_].data(), filled_);
        filled_ = 0;
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    full_[filling_] = true;
    sizes_[filling_] = filled_;
    changed_.notify_all();
    filling_ = (filling_ + 1) % buffers_.size();
    filled_ = 0;
    // The caller may refill the next buffer only once it has been written, so it stays at most
    // slots - 1 batches ahead.
    changed_.wait(lock, [this] { return !full_[filling_] || failure_; });
    if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::Finish() {
    // No thread: either every batch was already written inline, or no batch ever filled.
    if (!thread_.joinable()) {
        target_.Write(buffers_[filling_].data(), filled_);
        filled_ = 0;
        return;
    }
    if (filled_ > 0) HandOver();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] {
            return std::none_of(full_.begin(), full_.end(), [](char full) { return full != 0; }) || failure_;
        });
    }
    Stop();
    if (failure_) std::rethrow_exception(failure_);
}

void WriteBehind::Run() {
    for (std::size_t next = 0;; next = (next + 1) % buffers_.size()) {
        std::size_t size = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Buffers are taken in the same ring order as they are handed over, so bytes reach
            // target in order; the write itself runs outside the lock.
            changed_.wait(lock, [this, next] { return full_[next] || stop_; });
            if (stop_) return;
            size = sizes_[next];
        }
        try {
            target_.Write(buffers_[next].data(), size);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        full_[next] = false;
        changed_.notify_all();
    }
}

void WriteBehind::Stop() {
    // Finish calls this, and so does the destructor after it; the second call finds no thread to
    // join and returns.
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

}  // namespace kagiroku
