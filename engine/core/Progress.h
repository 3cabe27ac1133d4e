// Progress of the engine's long loops, and the stop a listener may ask for.
#pragma once

#include <cstdint>
#include <functional>

namespace kagiroku {

// Called from the copy loops with the bytes done so far and the total of the
// current step; never changes a result. May be empty.
using ProgressCallback = std::function<void(int64_t done, int64_t total)>;

// Raised from a progress callback to stop the work; whatever was being
// written is removed before the exception leaves the engine.
struct Cancelled {};

// The last report of a step, made again right before its file takes its final
// name (PendingFile::Commit's beforeRename): a stop asked for while the file
// was synced still wins. Empty without a listener.
inline std::function<void()> FinalReport(const ProgressCallback& progress, int64_t done, int64_t total) {
    if (!progress) return {};
    return [&progress, done, total] { progress(done, total); };
}

}  // namespace kagiroku
