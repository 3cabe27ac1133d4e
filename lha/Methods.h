// The compression methods as data: one traits record per method name.
#pragma once
#include <cstdint>
#include <cstring>

namespace kagiroku {

// How the library writes a method: a fast parse that weighs each match against the next two, or
// the cheapest path through every match listed.
enum class LhaParse { kStored, kLazy, kOptimal };

struct LhaMethod {
    char name[6];        // "-lh5-" with its terminator
    int dictionaryBits;  // 0 for stored data
    int positionCodes;   // symbols of the position table
    int positionBits;    // width of the position table's count field
    LhaParse parse;
};

inline constexpr LhaMethod kMethodLh0{"-lh0-", 0, 0, 0, LhaParse::kStored};
inline constexpr LhaMethod kMethodLh5{"-lh5-", 13, 14, 4, LhaParse::kLazy};
inline constexpr LhaMethod kMethodLh6{"-lh6-", 15, 16, 5, LhaParse::kOptimal};
inline constexpr LhaMethod kMethodLh7{"-lh7-", 16, 17, 5, LhaParse::kOptimal};

// The method named by the five bytes of a header, or nullptr when the library cannot read it.
inline const LhaMethod* FindMethod(const char* fiveBytes) {
    static constexpr const LhaMethod* kAll[] = {&kMethodLh0, &kMethodLh5, &kMethodLh6, &kMethodLh7};
    for (const LhaMethod* m : kAll)
        if (std::memcmp(m->name, fiveBytes, 5) == 0) return m;
    return nullptr;
}

// Symbol counts shared by -lh5-, -lh6- and -lh7-.
constexpr int kMaxMatch = 256;
constexpr int kMinMatch = 3;
constexpr int kLiteralCodes = 256 + kMaxMatch - kMinMatch + 1;  // 510
constexpr int kPreTreeCodes = 19;
constexpr int kMaxCodeLength = 16;

// Sizes are 32-bit fields; the compressor also counts positions in 32 bits from 64 KiB on.
constexpr uint64_t kMaxMemberSize = 0xFFF00000u;

}  // namespace kagiroku
