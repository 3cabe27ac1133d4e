// Table-driven decoding of canonical Huffman codes (lengths 1-16, read most significant bit first).
// One lookup on the first rootBits bits finds short codes; longer codes go through one sub-table.
#pragma once
#include <cstdint>
#include <vector>

#include "lha/BitReader.h"
#include "lha/LhaResult.h"

namespace kagiroku {

class HuffmanDecoder {
public:
    explicit HuffmanDecoder(int rootBits) : rootBits_(rootBits) {}

    // Builds the table from code lengths (0 = symbol unused). False when a length exceeds 16 or
    // the lengths over-fill the code space. Codes left unassigned decode as errors.
    bool Build(const uint8_t* lengths, int count);
    // Every code decodes to `symbol` without consuming bits (a table with one symbol).
    void BuildSingle(int symbol);

    // Decodes one symbol; the reader must hold at least 16 bits (Refill()).
    int Decode(BitReader& in) const {
        uint32_t e = table_[in.Peek(rootBits_)];
        if (e & kLink) {
            const int sub = e & kLengthMask;
            e = table_[(e >> 16) + (in.Peek(rootBits_ + sub) & ((1u << sub) - 1))];
        }
        if (e & kInvalid) throw LhaError(kLhaHuffmanCode);
        in.Skip(e & kLengthMask);
        return static_cast<int>(e >> 16);
    }

private:
    // An entry: symbol (or sub-table offset) in the high half; code length (or sub-table width) in the low bits.
    static constexpr uint32_t kLengthMask = 0x1F;
    static constexpr uint32_t kLink = 0x100;
    static constexpr uint32_t kInvalid = 0x200;

    int rootBits_;
    std::vector<uint32_t> table_;
};

}  // namespace kagiroku
