// CRC-16/ARC, table driven, eight bytes per step through slicing tables.
#include "lha/Crc16.h"

#include <array>

namespace kagiroku {
namespace {

using CrcTables = std::array<std::array<uint16_t, 256>, 8>;

// t[0][i] runs byte i through eight reflected shift steps: when the low bit is set, the shift is
// followed by an XOR with 0xA001.
CrcTables MakeTables() {
    CrcTables t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[0][i] = c;
    }
    // t[k][i] is the CRC of byte i followed by k zero bytes.
    for (unsigned i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

const CrcTables& Tables() {
    // Built once, on first use; a function-local static is initialized once even when threads race
    // to it.
    static const CrcTables tables = MakeTables();
    return tables;
}

}  // namespace

uint16_t Crc16Update(uint16_t crc, const uint8_t* data, size_t n) {
    const CrcTables& t = Tables();
    while (n >= 8) {
        // The CRC's two bytes are folded into the first two data bytes. Each of the eight bytes is
        // then looked up in the table for the number of bytes that follow it, and the lookups are
        // XORed.
        const unsigned a = (data[0] ^ crc) & 0xFF, b = (data[1] ^ (crc >> 8)) & 0xFF;
        crc = static_cast<uint16_t>(t[7][a] ^ t[6][b] ^ t[5][data[2]] ^ t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^
                                    t[1][data[6]] ^ t[0][data[7]]);
        data += 8;
        n -= 8;
    }
    // The last 0 to 7 bytes go one at a time through t[0].
    while (n--)
        crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF]);
    return crc;
}

}  // namespace kagiroku
