// The piece run: every piece once, in the source's order by index, whole but
// the last, which alone says so, the first on the caller's thread; both
// threads at work; a failure of a read or of the work raised after both
// stopped, and no piece taken after a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "engine/core/IoError.h"
#include "engine/files/PieceRun.h"

namespace kagiroku {
namespace {

using test::PatternSource;

struct Seen {
    test::Bytes bytes;
    bool last;
    int worker;
};

// Runs the source through a piece run, keeping every piece by its index and
// the reports (each made on the caller's thread).
std::map<std::uint64_t, Seen> RunAll(PieceRun& run, const std::function<void(const PieceRun::Piece&)>& also = {},
                                     std::vector<std::int64_t>* reports = nullptr) {
    std::mutex mutex;
    std::map<std::uint64_t, Seen> seen;
    const std::thread::id caller = std::this_thread::get_id();
    run.Run(
        [&](const PieceRun::Piece& piece) {
            if (also) also(piece);
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(seen.count(piece.index), 0u);
            seen[piece.index] = Seen{test::Bytes(piece.data, piece.data + piece.size), piece.last, piece.worker};
            return piece.size;
        },
        [&](std::int64_t done) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            if (reports) reports->push_back(done);
        });
    return seen;
}

TEST(PieceRun, EveryPieceOnceInOrderAndOnlyTheLastSaysSo) {
    constexpr std::size_t Piece = 1000;
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, Piece - 1, Piece, Piece + 1, 2 * Piece, 7 * Piece + 13}) {
        for (const std::size_t most : {std::size_t{1}, std::size_t{333}, std::size_t{100000}}) {
            SCOPED_TRACE(std::to_string(size) + " bytes in reads of " + std::to_string(most));
            const test::Bytes data = test::PatternBytes(size, 3);
            PatternSource source(data, most);
            PieceRun run(source, Piece);
            const std::map<std::uint64_t, Seen> seen = RunAll(run);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.begin()->second.worker, 0);
            test::Bytes got;
            std::uint64_t expected = 0;
            for (const auto& entry : seen) {
                ASSERT_EQ(entry.first, expected++);
                const bool final = entry.first + 1 == seen.size();
                EXPECT_EQ(entry.second.last, final);
                if (!final) {
                    EXPECT_EQ(entry.second.bytes.size(), Piece);
                }
                got.insert(got.end(), entry.second.bytes.begin(), entry.second.bytes.end());
            }
            EXPECT_EQ(got, data);
        }
    }
}

TEST(PieceRun, BothThreadsTakePiecesAndTheCallerTellsEveryOne) {
    const test::Bytes data = test::PatternBytes(40 * 100 - 30, 4);
    PatternSource source(data, 100000);
    PieceRun run(source, 100);
    int workers[2] = {0, 0};
    std::vector<std::int64_t> reports;
    const std::map<std::uint64_t, Seen> seen = RunAll(
        run, [](const PieceRun::Piece&) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }, &reports);
    for (const auto& entry : seen)
        ++workers[entry.second.worker];
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_GT(workers[0], 0);
    EXPECT_GT(workers[1], 0);
    // One report a piece, each of the bytes worked so far, the last of all of them.
    ASSERT_EQ(reports.size(), 40u);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), static_cast<std::int64_t>(data.size()));
}

TEST(PieceRun, FailuresComeOutAfterBothStoppedAndStopTheTaking) {
    const test::Bytes data = test::PatternBytes(50 * 100, 5);
    {
        SCOPED_TRACE("a read fails");
        PatternSource source(data, 100000);
        source.failAt = 1000;
        PieceRun run(source, 100);
        std::map<std::uint64_t, Seen> seen;
        EXPECT_EQ(test::IoCodeOf([&] { seen = RunAll(run); }), IoReadBeyondEnd);
    }
    for (const int worker : {0, 1}) {
        SCOPED_TRACE("the work of thread " + std::to_string(worker) + " fails");
        PatternSource source(data, 100000);
        PieceRun run(source, 100);
        std::atomic<std::uint64_t> highest{0};
        bool failed = false;
        try {
            run.Run([&](const PieceRun::Piece& piece) {
                highest = std::max<std::uint64_t>(highest, piece.index);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (piece.worker == worker && piece.index >= 5) throw std::runtime_error("work failed");
                return piece.size;
            });
        } catch (const std::runtime_error&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
        // The other thread ends the piece it holds and takes no other.
        EXPECT_LT(highest.load(), 49u);
    }
}

TEST(PieceRun, NoPieceIsTakenAfterAStop) {
    const test::Bytes data = test::PatternBytes(50 * 100, 6);
    PatternSource source(data, 100000);
    PieceRun run(source, 100);
    const std::map<std::uint64_t, Seen> seen = RunAll(run, [&](const PieceRun::Piece& piece) {
        if (piece.index == 7) run.StopAfter(7);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Every piece up to the stop, and after it only what the other thread took
    // meanwhile (one piece, but for a long wait of the machine's).
    for (std::uint64_t index = 0; index <= 7; ++index)
        EXPECT_EQ(seen.count(index), 1u) << index;
    EXPECT_LT(seen.rbegin()->first, 20u);
}

}  // namespace
}  // namespace kagiroku
