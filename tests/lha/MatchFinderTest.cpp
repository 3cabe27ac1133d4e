// The match finders on inputs made to show one kind of match: near three-byte repeats, repeats
// at the dictionary's far end, the longest matches, and inputs too short for any match.
#include <gtest/gtest.h>

#include "LhaTestSupport.h"
#include "lha/MatchFinder.h"

namespace kagiroku::test {
namespace {

constexpr uint32_t kStart = MatchFinder::kFirstPosition;

MatchCandidate LongestAt(const Bytes& data, uint32_t offset) {
    MemorySource in(data);
    MatchFinder finder(in);
    while (finder.Fill(kStart)) {}
    finder.InsertUpTo(kStart + offset);
    return finder.LongestMatch(kStart + offset, 48, kMaxMatch);
}

TEST(LhaHashChainFinder, FindsTheNearestThreeByteRepeatWhenNoFourBytesRepeat) {
    // "abc" comes back after five unrelated bytes, each time followed by another byte.
    const Bytes data = ToBytes("abcX12345abcYtail");
    const MatchCandidate m = LongestAt(data, 9);
    EXPECT_EQ(m.length, 3);
    EXPECT_EQ(m.distance, 9);
    EXPECT_EQ(LongestAt(data, 1).length, 0);  // "bcX" never came before
}

}  // namespace
}  // namespace kagiroku::test
