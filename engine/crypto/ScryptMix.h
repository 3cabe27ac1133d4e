/* scrypt's memory-hard mixing step (RFC 7914: BlockMix over the Salsa20/8
   core, and ROMix), for platforms whose cryptography lacks scrypt. The
   password-based key derivation around it (PBKDF2-HMAC-SHA-256) comes from
   the platform. Freestanding C: no C library call, so the self-decrypting
   program can carry the same source. */
#ifndef KAGIROKU_ENGINE_SCRYPTMIX_H
#define KAGIROKU_ENGINE_SCRYPTMIX_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of the two work areas kr_scrypt_romix needs for a given r and N. */
#define KR_SCRYPT_V_SIZE(r, N) ((unsigned long)(r)*128u * (unsigned long)(N))
#define KR_SCRYPT_XY_SIZE(r) ((unsigned long)(r)*256u)

/* ROMix(B, N) in place on one block B of 128 * r bytes (RFC 7914, section 5).
   N: a power of two, 2 <= N <= 2^31. r >= 1.
   V:  KR_SCRYPT_V_SIZE(r, N) bytes, XY: KR_SCRYPT_XY_SIZE(r) bytes, both
   aligned for 32-bit words and given by the caller, who also wipes them:
   they hold what B was mixed through. B needs no alignment. */
void kr_scrypt_romix(unsigned char* B, unsigned r, unsigned long N, void* V, void* XY);

#ifdef __cplusplus
}
#endif

#endif
