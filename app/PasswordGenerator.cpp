// Password generation: random characters under the generator's character rules.
#include "app/PasswordGenerator.h"

#include "app/SystemRandom.h"

#include <cmath>

namespace kagiroku {

namespace {

// Caps all draws, accepted or rejected, so a run of rejections cannot loop forever; the password
// then comes back shorter than asked.
constexpr int MaxDraws = 1000;

// Never in a password: space " ' < > ` |
bool AlwaysExcluded(int c) { return c == 32 || c == 34 || c == 39 || c == 60 || c == 62 || c == 96 || c == 124; }

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// Printable ASCII that is neither space, letter nor digit; the always-excluded characters are
// among these but are rejected earlier.
bool IsSymbol(int c) {
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// The rejection tests, in their order.
bool Acceptable(int c, std::size_t position, uint8_t flags) {
    const bool digits = (flags & DigitsFlag) != 0;
    // The letter test comes first, so position 0 rejects a digit even when digits are wanted.
    if (position == 0 && !IsLetter(c)) return false;
    if (AlwaysExcluded(c)) return false;
    if (digits && position == 2 && !IsDigit(c)) return false;
    if (!digits && IsDigit(c)) return false;
    if ((flags & SymbolsFlag) == 0 && IsSymbol(c)) return false;
    return true;
}

}  // namespace

std::string GeneratePassword(uint8_t length, uint8_t flags, const RandomBelow& draw) {
    std::string result;
    if (length == 0) return result;
    // Draws give 32..span+31: 63 stops at 94 and leaves out lower case and { | } ~, while 94
    // reaches 125, so 126 "~" is never drawn.
    const uint32_t span = (flags & UpperCaseFlag) != 0 ? 63 : 94;
    for (int draws = 0; result.size() < length && draws < MaxDraws; ++draws) {
        const int c = 32 + static_cast<int>(draw(span));
        // The position is the count accepted so far, so a rejected draw retries the same position.
        if (Acceptable(c, result.size(), flags)) result.push_back(static_cast<char>(c));
    }
    return result;
}

std::string GeneratePassword(uint8_t length, uint8_t flags) {
    return GeneratePassword(length, flags, SystemRandomBelow);
}

double PasswordBits(uint8_t length, uint8_t flags) {
    const int span = (flags & UpperCaseFlag) != 0 ? 63 : 94;
    double bits = 0;
    for (std::size_t position = 0; position < length; ++position) {
        int allowed = 0;
        for (int c = 32; c < 32 + span; ++c)
            if (Acceptable(c, position, flags)) ++allowed;
        // Counts each position's acceptable characters under the same test the generator uses;
        // with no options, position 0 allows 52 letters, adding log2(52) ≈ 5.70 bits.
        if (allowed > 0) bits += std::log2(allowed);
    }
    return bits;
}

int PasswordLengthFor(double bits, uint8_t flags) {
    // The search stops below the maximum, so the maximum is returned whether or not it reaches the
    // bits asked for.
    for (int length = PasswordLengthMinimum; length < PasswordLengthMaximum; ++length)
        if (PasswordBits(static_cast<uint8_t>(length), flags) >= bits) return length;
    return PasswordLengthMaximum;
}

std::string GenerateAlphanumeric(int length, const RandomBelow& draw) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static_assert(sizeof alphabet - 1 == AlphanumericSize, "the alphabet's size");
    std::string result;
    for (int i = 0; i < length; ++i)
        result.push_back(alphabet[draw(AlphanumericSize)]);
    return result;
}

std::string GenerateAlphanumeric(int length) { return GenerateAlphanumeric(length, SystemRandomBelow); }

double AlphanumericBits(int length) { return length * std::log2(static_cast<double>(AlphanumericSize)); }

std::string GeneratePassphrase(int count, const std::vector<std::string>& list, const RandomBelow& draw) {
    std::string result;
    // An empty list would ask for a draw below 0, outside the draw's k >= 1 rule.
    if (list.empty()) return result;
    for (int i = 0; i < count; ++i) {
        if (i > 0) result.push_back('-');
        result += list[draw(static_cast<uint32_t>(list.size()))];
    }
    return result;
}

std::string GeneratePassphrase(int count, const std::vector<std::string>& list) {
    return GeneratePassphrase(count, list, SystemRandomBelow);
}

double PassphraseBitsOf(int count, std::size_t listSize) {
    // Six words from a 7776-word list give 6 × 12.92 ≈ 77.5 bits; an empty list gives 0 rather
    // than log2(0).
    return listSize == 0 ? 0 : count * std::log2(static_cast<double>(listSize));
}

}  // namespace kagiroku
