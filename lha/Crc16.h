// CRC-16/ARC (reflected polynomial 0xA001, initial 0): the checksum of LHA file data and level-2 headers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kagiroku {

// Continues a CRC over n more bytes; start a new one with crc = 0.
uint16_t Crc16Update(uint16_t crc, const uint8_t* data, size_t n);

}  // namespace kagiroku
