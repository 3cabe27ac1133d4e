// One -lh5- style block: the collected codes with their frequencies, written with their three tables.
#pragma once
#include <cstdint>
#include <vector>

#include "lha/BitWriter.h"
#include "lha/Methods.h"

namespace kagiroku {

class BlockEncoder {
public:
    static constexpr size_t kMaxCodes = 0xFFFF;  // the block's count field is 16 bits

    BlockEncoder(const LhaMethod& method, BitWriter& out, size_t codesPerBlock);

    void Literal(uint8_t byte) {
        codes_[count_] = byte;
        ++literalFreq_[byte];
        if (++count_ == limit_) Flush();
    }

    // A copy of `length` bytes from `distance` back (1 <= distance <= dictionary size).
    void Match(unsigned length, unsigned distance) {
        const unsigned code = length - kMinMatch + 256;
        const unsigned p = distance - 1;
        codes_[count_] = static_cast<uint16_t>(code);
        positions_[count_] = static_cast<uint16_t>(p);
        ++literalFreq_[code];
        ++positionFreq_[PositionSymbol(p)];
        if (++count_ == limit_) Flush();
    }

    // Writes the codes collected so far as one block.
    void Flush();

    static int PositionSymbol(unsigned p) { return p == 0 ? 0 : 32 - __builtin_clz(p); }

private:
    void WriteSmallTable(const uint8_t* lengths, int symbols, int countBits, int gapAfter);
    void WritePreTreeAndLiteralTable();
    void WritePositionTable();
    void WriteCodes();

    const LhaMethod& method_;
    BitWriter& out_;
    size_t limit_;
    size_t count_ = 0;
    std::vector<uint16_t> codes_, positions_;
    uint32_t literalFreq_[kLiteralCodes] = {};
    uint32_t positionFreq_[32] = {};
    uint8_t literalLen_[kLiteralCodes] = {};
    uint16_t literalCode_[kLiteralCodes] = {};
    uint8_t positionLen_[32] = {};
    uint16_t positionCode_[32] = {};
};

}  // namespace kagiroku
