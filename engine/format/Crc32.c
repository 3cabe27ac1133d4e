/* CRC-32 bit by bit (Crc32.h): the header is its only input, so no table. */
#include "engine/format/Crc32.h"

unsigned long kr_crc32(const unsigned char* bytes, unsigned long n) {
    unsigned long crc = 0xFFFFFFFFul;
    for (unsigned long i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1ul)));
    }
    return (crc ^ 0xFFFFFFFFul) & 0xFFFFFFFFul;
}
