// The read-ahead source, on its own thread and on the caller's: pieces in
// order, each of the piece size but the last, which alone says so; a read's
// failure after the pieces before it; a reader dropped early stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "TestFiles.h"
#include "engine/core/IoError.h"
#include "engine/files/ReadAhead.h"

namespace kagiroku {
namespace {

using test::PatternSource;

TEST(ReadAhead, PiecesComeInOrderAndOnlyTheLastSaysSo) {
    constexpr std::size_t Piece = 1000;
    for (const bool ahead : {true, false}) {
        for (const std::size_t size :
             {std::size_t{0}, std::size_t{1}, Piece - 1, Piece, Piece + 1, 2 * Piece, 7 * Piece + 13}) {
            for (const std::size_t most : {std::size_t{1}, std::size_t{333}, std::size_t{100000}}) {
                SCOPED_TRACE(std::string(ahead ? "ahead" : "in place") + ", " + std::to_string(size) +
                             " bytes in reads of " + std::to_string(most));
                const test::Bytes data = test::PatternBytes(size, 3);
                PatternSource source(data, most);
                ReadAhead pieces(source, Piece, ahead, 3);
                test::Bytes got;
                for (;;) {
                    const ReadAhead::Piece piece = pieces.Next();
                    got.insert(got.end(), piece.data, piece.data + piece.size);
                    if (piece.last) break;
                    // Every piece that is not the last is whole.
                    ASSERT_EQ(piece.size, Piece);
                }
                EXPECT_EQ(got, data);
            }
        }
    }
}

TEST(ReadAhead, AFailedReadReachesTheCallerAfterThePiecesBeforeIt) {
    const test::Bytes data = test::PatternBytes(10000, 4);
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "ahead" : "in place");
        PatternSource source(data, 500);
        source.failAt = 3500;
        ReadAhead pieces(source, 1000, ahead);
        for (int i = 0; i < 3; ++i) {
            const ReadAhead::Piece piece = pieces.Next();
            EXPECT_EQ(test::Bytes(piece.data, piece.data + piece.size),
                      test::Bytes(data.begin() + i * 1000, data.begin() + (i + 1) * 1000));
        }
        EXPECT_EQ(test::IoCodeOf([&] { pieces.Next(); }), IoReadBeyondEnd);
    }
}

TEST(ReadAhead, DroppedEarlyStopsReading) {
    const test::Bytes data = test::PatternBytes(1000000, 5);
    PatternSource source(data, 100);
    {
        ReadAhead pieces(source, 1000, true, 4);
        EXPECT_FALSE(pieces.Next().last);
    }
    // The thread read at most its ring ahead, and the byte after it.
    EXPECT_LE(source.read.load(), 4 * 1000 + 100u);
}

}  // namespace
}  // namespace kagiroku
