/* scrypt's memory-hard mixing step (RFC 7914: BlockMix over the Salsa20/8
   core, and ROMix), for every platform: the password-based key derivation
   around it (PBKDF2-HMAC-SHA-256) comes from the platform. Freestanding C: no
   C library call, so the self-decrypting program can carry the same source. */
#ifndef KAGIROKU_ENGINE_SCRYPTMIX_H
#define KAGIROKU_ENGINE_SCRYPTMIX_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of the two work areas kr_scrypt_romix needs for a given r and N. */
#define KR_SCRYPT_V_SIZE(r, N) ((unsigned long)(r)*128u * (unsigned long)(N))
#define KR_SCRYPT_XY_SIZE(r) ((unsigned long)(r)*256u)

/* The forms of the mixing step, slowest first: plain C, which runs anywhere,
   and on x86 the vector forms, each chosen only where the processor and the
   system run it. Every form gives the same bytes. */
enum { KR_SCRYPT_PORTABLE, KR_SCRYPT_SSE2, KR_SCRYPT_AVX2, KR_SCRYPT_AVX512VL, KR_SCRYPT_FORMS };

/* Whether this processor and system run the form (the portable one always). */
int kr_scrypt_form_runs(int form);

/* ROMix(B, N) in place on one block B of 128 * r bytes (RFC 7914, section 5),
   in the fastest form that runs here.
   N: a power of two, 2 <= N <= 2^31. r >= 1.
   V:  KR_SCRYPT_V_SIZE(r, N) bytes, XY: KR_SCRYPT_XY_SIZE(r) bytes, both
   aligned for 32-bit words (64-byte alignment is the fastest) and given by
   the caller, who also wipes them: they hold what B was mixed through. B
   needs no alignment. */
void kr_scrypt_romix(unsigned char* B, unsigned r, unsigned long N, void* V, void* XY);

/* The same in a given form, which must run here (kr_scrypt_form_runs). */
void kr_scrypt_romix_form(int form, unsigned char* B, unsigned r, unsigned long N, void* V, void* XY);

#ifdef __cplusplus
}
#endif

#endif
