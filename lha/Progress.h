// Progress of one command: bytes done of a total, told to the caller now and then. A caller that
// answers nonzero stops the command: the meter throws LhaError(kLhaCancelled), and the command's
// temporary files go as the exception leaves.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/ByteStream.h"

namespace kagiroku {

// Called with the bytes done and the total; nonzero asks to stop.
using LhaProgressCallback = std::function<int(uint64_t done, uint64_t total)>;

class ProgressMeter {
public:
    // Without a callback the meter does nothing.
    explicit ProgressMeter(const LhaProgressCallback* callback) : callback_(callback) {}
    // Sets the total and reports 0 done.
    void Start(uint64_t total);
    // n more bytes of work; `counts` false for work done again (a member stored after all), which
    // keeps the callback asked without moving `done` on.
    void Advance(uint64_t n, bool counts = true);
    // Moves `done` to `position` (never back).
    void AdvanceTo(uint64_t position);
    // Reports done = total.
    void Finish();
    uint64_t Done() const { return done_; }

private:
    void Report();

    const LhaProgressCallback* callback_;
    uint64_t done_ = 0, total_ = 0, work_ = 0, nextReport_ = 0;
};

// Writes through another sink and tells the meter how much went by.
class MeteredSink : public ByteSink {
public:
    MeteredSink(ByteSink& inner, ProgressMeter& meter) : inner_(inner), meter_(meter) {}
    void Write(const uint8_t* data, size_t n) override {
        inner_.Write(data, n);
        meter_.Advance(n);
    }

private:
    ByteSink& inner_;
    ProgressMeter& meter_;
};

// Reads through another source and tells the meter how much went by.
class MeteredSource : public ByteSource {
public:
    MeteredSource(ByteSource& inner, ProgressMeter& meter, bool counts = true)
        : inner_(inner), meter_(meter), counts_(counts) {}
    size_t Read(uint8_t* data, size_t n) override {
        const size_t got = inner_.Read(data, n);
        meter_.Advance(got, counts_);
        return got;
    }

private:
    ByteSource& inner_;
    ProgressMeter& meter_;
    bool counts_;
};

}  // namespace kagiroku
