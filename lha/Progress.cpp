// The progress meter: the caller hears of every 256 KiB of work, and at the start and the end.
#include "lha/Progress.h"

#include "lha/LhaResult.h"

namespace kagiroku {
namespace {

constexpr uint64_t kReportEvery = 256 * 1024;

}  // namespace

void ProgressMeter::Start(uint64_t total) {
    total_ = total;
    done_ = work_ = 0;
    Report();
}

void ProgressMeter::Advance(uint64_t n, bool counts) {
    if (counts) done_ = done_ + n > total_ ? total_ : done_ + n;
    work_ += n;
    if (work_ >= nextReport_) Report();
}

void ProgressMeter::AdvanceTo(uint64_t position) {
    if (position > total_) position = total_;
    if (position > done_) Advance(position - done_);
}

void ProgressMeter::Finish() {
    done_ = total_;
    Report();
}

void ProgressMeter::Report() {
    nextReport_ = work_ + kReportEvery;
    if (callback_ != nullptr && *callback_ && (*callback_)(done_, total_) != 0) throw LhaError(kLhaCancelled);
}

}  // namespace kagiroku
