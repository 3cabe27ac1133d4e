// The match finders on inputs made to show one kind of match: near three-byte repeats, repeats
// at the dictionary's far end, the longest matches, and inputs too short for any match.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "LhaTestSupport.h"
#include "lha/MatchFinder.h"
#include "lha/TreeMatchFinder.h"

namespace kagiroku::test {
namespace {

constexpr uint32_t kStart = MatchFinder::kFirstPosition;

Bytes Concatenated2(const Bytes& piece) {
    Bytes twice = piece;
    twice.insert(twice.end(), piece.begin(), piece.end());
    return twice;
}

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

// Every position's list from the tree, checked against the data, with the longest match found
// by trying every distance.
void CheckTreeLists(const Bytes& data, int dictionaryBits, const char* what) {
    constexpr uint32_t kTreeStart = TreeMatchFinder::kFirstPosition;
    const size_t maxDistance = (size_t{1} << dictionaryBits) - 1;
    MemorySource in(data, 70001);
    TreeMatchFinder finder(in, dictionaryBits, 1 << 20, kMaxMatch, kMaxMatch);  // no depth limit
    bool more = finder.Fill(kTreeStart);
    uint32_t list[kMaxMatch];
    for (size_t i = 0; i < data.size(); ++i) {
        const uint32_t pos = kTreeStart + static_cast<uint32_t>(i);
        if (more && finder.End() - pos <= kMaxMatch) more = finder.Fill(pos - maxDistance - 1);
        const unsigned n = finder.Matches(pos, list);
        const size_t left = std::min<size_t>(kMaxMatch, data.size() - i);
        unsigned previous = 0, previousDistance = 0;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned length = TreeMatchFinder::LengthOf(list[k]), distance = TreeMatchFinder::DistanceOf(list[k]);
            ASSERT_GT(length, previous) << what << " at " << i;
            ASSERT_GT(distance, previousDistance) << what << " at " << i;
            ASSERT_LE(length, left) << what << " at " << i;
            ASSERT_LE(distance, std::min(i, maxDistance)) << what << " at " << i;
            ASSERT_TRUE(std::equal(data.begin() + i - distance, data.begin() + i - distance + length, data.begin() + i))
                << what << " at " << i;
            previous = length;
            previousDistance = distance;
        }
        // Eight bytes or more: the tree holds them all (shorter ones come from hashed tables of
        // the latest position per prefix, which may have lost a position to another prefix).
        size_t longest = 0;
        for (size_t d = 1; d <= std::min(i, maxDistance) && longest < left; ++d) {
            size_t l = 0;
            while (l < left && data[i - d + l] == data[i + l])
                ++l;
            longest = std::max(longest, l);
        }
        if (longest >= TreeMatchFinder::kTreeBytes) {
            ASSERT_EQ(previous, longest) << what << " at " << i;
        }
    }
}

TEST(LhaTreeFinder, ListsTheNearestShortRepeatsBelowTheTreesLongerOnes) {
    // "abcdefgh" at 0, "abcd" at 10, "abcdefg" at 20: at 20 the nearest four bytes (10 back), then
    // seven bytes 20 back; at 30 "abcdefgh" again: seven bytes 10 back, eight from the tree 30 back.
    const Bytes data = ToBytes("abcdefghYZabcdWVUTSRabcdefgQPOabcdefghNMLKJIHGFEDCBA");
    constexpr uint32_t kTreeStart = TreeMatchFinder::kFirstPosition;
    MemorySource in(data);
    TreeMatchFinder finder(in, 16, 48, kMaxMatch, kMaxMatch);
    while (finder.Fill(kTreeStart)) {}
    uint32_t list[kMaxMatch];
    std::vector<std::pair<unsigned, unsigned>> at20, at30;
    for (uint32_t i = 0; i <= 30; ++i) {
        const unsigned n = finder.Matches(kTreeStart + i, list);
        for (unsigned k = 0; k < n && (i == 20 || i == 30); ++k)
            (i == 20 ? at20 : at30)
                .emplace_back(TreeMatchFinder::LengthOf(list[k]), TreeMatchFinder::DistanceOf(list[k]));
    }
    EXPECT_EQ(at20, (std::vector<std::pair<unsigned, unsigned>>{{4, 10}, {7, 20}}));
    EXPECT_EQ(at30, (std::vector<std::pair<unsigned, unsigned>>{{7, 10}, {8, 30}}));
}

TEST(LhaTreeFinder, ListsTrueMatchesUpToTheLongestWithinTheDictionary) {
    // Repeats at distances just inside and just outside a 4 KiB dictionary.
    Bytes edge = PatternBytes(4095, 7);
    const Bytes head(edge.begin(), edge.begin() + 600);
    edge.insert(edge.end(), head.begin(), head.end());  // 4095 back: in reach
    const Bytes again(edge.begin() + 1, edge.begin() + 601);
    edge.insert(edge.end(), again.begin(), again.end());  // 4096 back from here: out of reach
    const struct {
        const char* what;
        Bytes data;
        int bits;
    } cases[] = {
        {"tiny inputs", ToBytes("abcab"), 12},
        {"runs longer than the longest match", Bytes(3000, 'a'), 12},
        {"text", TextBytes(30000, 8), 12},
        {"the dictionary's edge", edge, 12},
        {"a repeated random piece longer than a match", Concatenated2(PatternBytes(700, 9)), 16},
    };
    for (const auto& c : cases)
        CheckTreeLists(c.data, c.bits, c.what);
    for (size_t n = 0; n < 5; ++n)
        CheckTreeLists(Bytes(n, 'z'), 16, "up to four bytes");
}

}  // namespace
}  // namespace kagiroku::test
