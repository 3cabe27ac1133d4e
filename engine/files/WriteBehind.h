// A sink that writes on a thread of its own while the caller prepares the
// next bytes, so that reading and enciphering run beside the system's copying
// of what was written.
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

class WriteBehind : public ByteSink {
public:
    // Bytes reach target in order, in batches of batchSize, from the second
    // thread (started with the first full batch; a run that never fills one,
    // or where the system will not start a thread, writes on the caller's
    // thread), up to slots - 1 batches behind the caller (slots >= 2).
    // target is not to be used elsewhere until Finish returned.
    WriteBehind(ByteSink& target, std::size_t batchSize, std::size_t slots = 2);
    // Without Finish (a failure or a cancel on the caller's side) the thread
    // stops after the write it is in; what was not written is dropped.
    ~WriteBehind() override;
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Takes the bytes; raises the failure of an earlier write, if any.
    void Write(const std::uint8_t* buffer, std::size_t count) override;
    // Room for count bytes (at most the batch size) to be filled in place and
    // then given with Commit: one Write without the copy.
    std::uint8_t* Reserve(std::size_t count);
    void Commit(std::size_t count);
    // Writes what is left, waits until all is written, and raises the
    // failure of any write.
    void Finish();

private:
    void HandOver();
    void Run();
    void Stop();

    ByteSink& target_;
    std::size_t batchSize_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::size_t filling_ = 0;  // the buffer the caller fills
    std::size_t filled_ = 0;   // bytes in it

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char> full_;  // handed over and not yet written
    std::vector<std::size_t> sizes_;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
    bool inline_ = false;  // no thread could be started: every batch is written by the caller
};

}  // namespace kagiroku
