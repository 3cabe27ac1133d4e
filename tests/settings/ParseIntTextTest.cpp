// ParseIntText: which leading integers a stored text yields.
#include <gtest/gtest.h>

#include <string>

#include "settings/SettingsStore.h"

namespace kagiroku {
namespace {

TEST(ParseIntText, TakesTheLeadingNumberOrGivesZero) {
    struct Case {
        std::string text;
        int32_t expected;
    };
    const Case cases[] = {
        // The three forms of one number, and what follows a number.
        {"0x64", 100},
        {"$64", 100},
        {"100", 100},
        {"-8", -8},
        {"+5", 5},
        {"42,17", 42},
        {"100,,300", 100},
        {"0x1f", 31},
        {"  7  ", 7},
        {"\t-3\r\n", -3},
        {"0010", 10},
        // Hexadecimal: 1 to 8 digits, two's complement.
        {"$FFFFFFFF", -1},
        {"$7fffffff", 2147483647},
        {"$80000000", INT32_MIN},
        {"$123456789", 0},
        {"$", 0},
        {"0x", 0},
        {"$-5", 0},
        // Decimal: at most 10 characters with the sign, no hex letters, in range.
        {"2147483647", 2147483647},
        {"-999999999", -999999999},
        {"0000000001", 1},
        {"12345678901", 0},
        {"-2147483648", 0},
        {"2147483648", 0},
        {"9999999999", 0},
        {"12AB", 0},
        {"5abc", 0},
        // No number at the start.
        {"", 0},
        {"   ", 0},
        {"G5", 0},
        {"x100", 0},
        {",5", 0},
        {"+", 0},
        {"-", 0},
        {"-x", 0},
        {"+$5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntText(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kagiroku
