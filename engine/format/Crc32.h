/* CRC-32, the clear header's check value of format 2, which every reader and
   writer computes alike, the self-decrypting program included. Freestanding
   C: no C library call, so the stub carries the same source. */
#ifndef KAGIROKU_ENGINE_CRC32_H
#define KAGIROKU_ENGINE_CRC32_H

#ifdef __cplusplus
extern "C" {
#endif

/* CRC-32 (the polynomial 0xEDB88320 reflected, initial and final value
   0xFFFFFFFF, as zlib and PNG compute it) of bytes[0..n). An unkeyed check
   for accidental damage, not a seal. */
unsigned long kr_crc32(const unsigned char* bytes, unsigned long n);

#ifdef __cplusplus
}
#endif

#endif
