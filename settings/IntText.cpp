// ParseIntText: the leading integer of a stored text, as the bounds reader takes it.
#include <cstdint>
#include <string>

#include "settings/SettingsStore.h"

namespace kagiroku {
namespace {

std::string TrimControls(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;
    return text.substr(first, last - first);
}

std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexLetter(char c) { return c >= 'A' && c <= 'F'; }

// An optional "$", "+" or "-" and the run of 0-9 and A-F after it.
std::string Candidate(const std::string& text) {
    std::size_t end = (text[0] == '$' || text[0] == '+' || text[0] == '-') ? 1 : 0;
    while (end < text.size() && (IsDecimalDigit(text[end]) || IsHexLetter(text[end])))
        ++end;
    return text.substr(0, end);
}

// "$" and 1 to 8 hexadecimal digits, taken as a 32-bit two's-complement value.
int32_t HexValue(const std::string& candidate) {
    if (candidate.size() < 2 || candidate.size() > 9) return 0;
    uint32_t value = 0;
    for (std::size_t i = 1; i < candidate.size(); ++i) {
        char c = candidate[i];
        value = value * 16 + static_cast<uint32_t>(IsDecimalDigit(c) ? c - '0' : c - 'A' + 10);
    }
    return static_cast<int32_t>(value);
}

// At most 10 characters, sign included, and decimal digits only. A bare sign
// and a number outside the signed 32-bit range give 0 like the other rejects.
int32_t DecimalValue(const std::string& candidate) {
    if (candidate.size() > 10) return 0;
    std::size_t digits = (candidate[0] == '+' || candidate[0] == '-') ? 1 : 0;
    if (digits == candidate.size()) return 0;
    int64_t value = 0;
    for (std::size_t i = digits; i < candidate.size(); ++i) {
        if (!IsDecimalDigit(candidate[i])) return 0;
        value = value * 10 + (candidate[i] - '0');
    }
    if (candidate[0] == '-') value = -value;
    return (value < INT32_MIN || value > INT32_MAX) ? 0 : static_cast<int32_t>(value);
}

}  // namespace

int32_t ParseIntText(const std::string& text) {
    std::string upper = UpperAscii(TrimControls(text));
    if (upper.empty()) return 0;
    if (upper.compare(0, 2, "0X") == 0) upper.replace(0, 2, "$");
    std::string candidate = Candidate(upper);
    if (candidate.empty()) return 0;
    return candidate[0] == '$' ? HexValue(candidate) : DecimalValue(candidate);
}

}  // namespace kagiroku
