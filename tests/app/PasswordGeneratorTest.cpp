// Password generation: the character rules over many draws from the system source.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "app/PasswordGenerator.h"
#include "app/SystemRandom.h"

namespace kagiroku::test {
namespace {

// Every value of flags from 0 to 7 is tried below as a mix of these three flags.
constexpr uint8_t Symbols = SymbolsFlag, Digits = DigitsFlag, Upper = UpperCaseFlag;

// CheckRules rejects each of these in every password, whatever the flags.
const std::string Excluded = " \"'<>`|";
// '~' is listed so that IsSymbol accepts it, yet CheckRules forbids it and
// AllAllowedCharactersOccur removes it from what it expects, so it can never be drawn.
const std::string SymbolChars = "!#$%&()*+,-./:;=?@[\\]^_{}~";

// Plain ASCII range tests, so the checks do not depend on the C locale.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSymbol(char c) { return SymbolChars.find(c) != std::string::npos; }

// Every rule that must hold for one generated password.
void CheckRules(const std::string& pw, uint8_t length, uint8_t flags) {
    // An assert, not an expect, so a wrong length ends the check before pw[0] or pw[2] is read.
    ASSERT_EQ(pw.size(), length) << pw;
    // A zero length must give the empty string, and there is no first or third character to check.
    if (length == 0) return;
    // The first character is a letter under every flag mix, including Digits and Symbols.
    EXPECT_TRUE(IsUpper(pw[0]) || IsLower(pw[0])) << pw;
    // Length 3 is the shortest password that has a third place, so shorter ones are not held to
    // the digit rule.
    if ((flags & Digits) != 0 && length >= 3) {
        EXPECT_TRUE(IsDigit(pw[2])) << pw;
    }
    for (char c : pw) {
        EXPECT_EQ(Excluded.find(c), std::string::npos) << pw;
        // Rejected even with Symbols set.
        EXPECT_NE(c, '~') << pw;
        EXPECT_TRUE(IsUpper(c) || IsLower(c) || IsDigit(c) || IsSymbol(c)) << pw;
        if ((flags & Digits) == 0) {
            EXPECT_FALSE(IsDigit(c)) << pw;
        }
        if ((flags & Symbols) == 0) {
            EXPECT_FALSE(IsSymbol(c)) << pw;
        }
        if ((flags & Upper) != 0) {
            EXPECT_FALSE(IsLower(c)) << pw;
            // With Upper the draw stops at '^' (94), so '_' (95), '{' (123), '}' (125) and '~'
            // (126) cannot occur, just as the lower-case letters cannot.
            EXPECT_EQ(std::string("_{}~").find(c), std::string::npos) << pw;
        }
    }
}

TEST(GeneratePassword, EveryFlagMixAndLengthKeepsTheRules) {
    for (uint8_t flags = 0; flags < 8; ++flags) {
        // 0 checks the empty case, 3 the shortest password held to the digit rule, and 255 the
        // largest value a uint8_t length can hold.
        for (uint8_t length : {0, 3, 4, 8, 255}) {
            SCOPED_TRACE(std::to_string(flags) + "/" + std::to_string(length));
            // The output is random, so each mix is drawn 40 times.
            for (int i = 0; i < 40; ++i)
                CheckRules(GeneratePassword(length, flags), length, flags);
        }
    }
}

// Over many characters every allowed character turns up, none of the others.
std::set<char> Seen(uint8_t flags, int passwords) {
    std::set<char> seen;
    // 40 passwords of 255 characters give 10200 characters, enough for every allowed character to
    // turn up.
    for (int i = 0; i < passwords; ++i)
        for (char c : GeneratePassword(255, flags))
            seen.insert(c);
    return seen;
}

TEST(GeneratePassword, AllAllowedCharactersOccur) {
    std::set<char> all = Seen(Symbols | Digits, 40);
    std::set<char> expected;
    for (char c = 'a'; c <= 'z'; ++c)
        expected.insert(c);
    for (char c = 'A'; c <= 'Z'; ++c)
        expected.insert(c);
    for (char c = '0'; c <= '9'; ++c)
        expected.insert(c);
    for (char c : SymbolChars)
        expected.insert(c);
    expected.erase('~');
    EXPECT_EQ(all, expected);

    // With Upper, what may occur is every non-lower-case character up to '^': upper-case letters,
    // digits and the symbols from '!' to '^'.
    std::set<char> upper = Seen(Symbols | Digits | Upper, 40);
    std::set<char> expectedUpper;
    for (char c : expected)
        if (!IsLower(c) && c <= '^') expectedUpper.insert(c);
    EXPECT_EQ(upper, expectedUpper);
}

TEST(GeneratePassword, LettersAreRoughlyUniform) {
    std::map<char, int> count;
    int total = 0;
    for (int i = 0; i < 40; ++i) {
        for (char c : GeneratePassword(255, 0)) {
            ++count[c];
            ++total;
        }
    }
    // Flags 0 allow only letters, so exactly the 26 lower-case and 26 upper-case letters must
    // appear.
    ASSERT_EQ(count.size(), 52u);
    // 40 × 255 = 10200 letters over 52 gives about 196 each; the bounds allow roughly 98 to 314.
    const double expected = total / 52.0;  // about 196
    for (const auto& [c, n] : count) {
        EXPECT_GT(n, expected * 0.5) << c;
        EXPECT_LT(n, expected * 1.6) << c;
    }
}

TEST(GeneratePassword, DigitsOccurOutsideTheThirdPlaceToo) {
    int digitsElsewhere = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string pw = GeneratePassword(4, Digits);
        CheckRules(pw, 4, Digits);
        // The third place is checked by CheckRules; this counts only digits at the second and
        // fourth places, which the rules permit but do not force.
        digitsElsewhere += IsDigit(pw[1]) + IsDigit(pw[3]);
    }
    EXPECT_GT(digitsElsewhere, 0);
}

TEST(GeneratePassword, TwoGenerationsInARowDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(GeneratePassword(8, 0));
    // 200 passwords of 8 letters, with 52 choices at each place, are expected to be all different.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(GeneratePassword, StopsAfterAThousandDraws) {
    int draws = 0;
    // Always a space: every draw is rejected.
    const std::string pw = GeneratePassword(8, 0, [&](uint32_t) {
        ++draws;
        return 0u;
    });
    EXPECT_EQ(pw, "");
    // The generator gives up after exactly 1000 rejected draws and returns nothing rather than a
    // partial password.
    EXPECT_EQ(draws, 1000);
}

TEST(GeneratePassword, DrawRangesFollowTheUpperCaseFlag) {
    std::set<uint32_t> ranges;
    // Records each bound k; returning k - 1 picks the last code of the range, since a draw of 0
    // gives a space.
    auto draw = [&](uint32_t k) {
        ranges.insert(k);
        return k - 1;  // the largest code of the range
    };
    GeneratePassword(4, 0, draw);
    GeneratePassword(4, Upper, draw);
    // The bound is 94 without Upper and 63 with it: codes from a space (32) up to '}' (125) or up
    // to '^' (94).
    EXPECT_EQ(ranges, (std::set<uint32_t>{63, 94}));
    // The largest codes are "}" (125) and "^" (94): never a letter, never "~".
    EXPECT_EQ(GeneratePassword(4, Symbols, draw), "");
}

TEST(GeneratePassword, LengthZeroDrawsNothing) {
    int draws = 0;
    // The comma operator counts the draw and then returns 33.
    EXPECT_EQ(GeneratePassword(0, 7, [&](uint32_t) { return ++draws, 33u; }), "");
    // A length of zero returns before any draw is made.
    EXPECT_EQ(draws, 0);
}

TEST(SystemRandom, DrawsStayBelowTheBound) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const uint32_t v = SystemRandomBelow(7);
        ASSERT_LT(v, 7u);
        seen.insert(v);
    }
    // 2000 draws below 7 must hit all seven values; a bound of 1 can only give 0.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(SystemRandomBelow(1), 0u);
}

// The bits a password is worth: log2 of the choices at each place, as the
// rules allow them (a letter first, a digit third with Digits).
TEST(PasswordBits, CountsTheChoicesAtEachPlace) {
    // Without Upper or Digits, every place is one of 52 letters.
    EXPECT_DOUBLE_EQ(PasswordBits(8, 0), 8 * std::log2(52.0));
    EXPECT_DOUBLE_EQ(PasswordBits(3, Upper), 3 * std::log2(26.0));
    // 52 choices for the first place (a letter), 62 for the second and 10 for the third (a digit).
    EXPECT_DOUBLE_EQ(PasswordBits(3, Digits), std::log2(52.0) + std::log2(62.0) + std::log2(10.0));
    EXPECT_DOUBLE_EQ(PasswordBits(0, Symbols), 0.0);
}

// The shortest length worth the bits asked for, at the ends of the range too.
TEST(PasswordLengthFor, GivesTheShortestLengthWorthTheBits) {
    for (const int flags : {0, int{Digits}, Symbols | Digits, int{Upper}}) {
        SCOPED_TRACE(flags);
        const auto bits = static_cast<uint8_t>(flags);
        const int length = PasswordLengthFor(100, bits);
        EXPECT_GE(PasswordBits(static_cast<uint8_t>(length), bits), 100.0);
        EXPECT_LT(PasswordBits(static_cast<uint8_t>(length - 1), bits), 100.0);
    }
    // With 62 choices at each other place: 5.70 + 3.32 + 16 × 5.95 ≈ 104.3 bits at length 18,
    // while 17 gives about 98.3.
    EXPECT_EQ(PasswordLengthFor(100, Digits), 18);
    // Asking for 0 bits still gives the minimum length, and an unreachable bit count is capped at
    // the maximum.
    EXPECT_EQ(PasswordLengthFor(0, 0), PasswordLengthMinimum);
    EXPECT_EQ(PasswordLengthFor(1e6, 0), PasswordLengthMaximum);
}

// Every character and every word can be drawn: the draw's bound is the
// alphabet's or the list's size, and its extremes reach both ends.
TEST(GenerateAlphanumeric, DrawsFromSixtyTwoCharacters) {
    std::set<uint32_t> bounds;
    // A draw of 0 must give 'A' and a draw of k - 1 must give '9', so both ends of the
    // 62-character alphabet can be reached.
    const std::string low = GenerateAlphanumeric(3, [&](uint32_t k) { return bounds.insert(k), 0u; });
    const std::string high = GenerateAlphanumeric(3, [&](uint32_t k) { return k - 1; });
    EXPECT_EQ(low, "AAA");
    EXPECT_EQ(high, "999");
    EXPECT_EQ(bounds, std::set<uint32_t>{62});
    const std::string drawn = GenerateAlphanumeric(2000);
    EXPECT_EQ(std::set<char>(drawn.begin(), drawn.end()).size(), 62u);
    // 20 × log2(62) ≈ 119 bits.
    EXPECT_GT(AlphanumericBits(20), 110.0);
}

TEST(GeneratePassphrase, WordsJoinedByDashesFromTheWholeList) {
    const std::vector<std::string> list = {"alpha", "bravo", "charlie"};
    // Draws index the list in turn: 2, 0 and 1 pick charlie, alpha and bravo.
    std::vector<uint32_t> draws = {2, 0, 1};
    std::size_t next = 0;
    std::set<uint32_t> bounds;
    EXPECT_EQ(GeneratePassphrase(3, list, [&](uint32_t k) { return bounds.insert(k), draws[next++]; }),
              "charlie-alpha-bravo");
    EXPECT_EQ(bounds, std::set<uint32_t>{3});
    EXPECT_EQ(GeneratePassphrase(0, list), "");
    // 6 words × log2(8192) = 6 × 13 = 78 bits.
    EXPECT_DOUBLE_EQ(PassphraseBitsOf(6, 8192), 78.0);
}

}  // namespace
}  // namespace kagiroku::test
