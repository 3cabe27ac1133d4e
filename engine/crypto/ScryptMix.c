/* scrypt's ROMix over BlockMix-Salsa20/8 (RFC 7914, sections 3 to 5), on
   32-bit words, in plain C and, on x86, in SSE2, AVX2 and AVX-512VL forms
   chosen by what the processor reports. Every form keeps each 64-byte
   sub-block in the diagonal order of ScryptMixVector.inc.
   No C library: every copy is a plain loop, and the build compiles this file
   with -fno-tree-loop-distribute-patterns so that gcc does not turn those
   loops back into memcpy calls (a test checks the object). */
#include "engine/crypto/ScryptMix.h"

#include <stddef.h>
#include <stdint.h>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KR_SCRYPT_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

#define ROTL(v, n) (((v) << (n)) | ((v) >> (32 - (n))))

/* The word that slot s of a sub-block holds is 5s mod 16; word w lies in slot
   13w mod 16. */
#define SLOT_OF_WORD(w) (((w)*13u) & 15u)

/* s = Salsa20/8(s) with the feed-forward, s in the diagonal order. */
static void salsa_portable(uint32_t s[16]) {
    uint32_t x0 = s[0], x5 = s[1], x10 = s[2], x15 = s[3], x4 = s[4], x9 = s[5], x14 = s[6], x3 = s[7], x8 = s[8],
             x13 = s[9], x2 = s[10], x7 = s[11], x12 = s[12], x1 = s[13], x6 = s[14], x11 = s[15];
    int round;
    for (round = 0; round < 8; round += 2) {
        /* Columns. */
        x4 ^= ROTL(x0 + x12, 7);
        x8 ^= ROTL(x4 + x0, 9);
        x12 ^= ROTL(x8 + x4, 13);
        x0 ^= ROTL(x12 + x8, 18);
        x9 ^= ROTL(x5 + x1, 7);
        x13 ^= ROTL(x9 + x5, 9);
        x1 ^= ROTL(x13 + x9, 13);
        x5 ^= ROTL(x1 + x13, 18);
        x14 ^= ROTL(x10 + x6, 7);
        x2 ^= ROTL(x14 + x10, 9);
        x6 ^= ROTL(x2 + x14, 13);
        x10 ^= ROTL(x6 + x2, 18);
        x3 ^= ROTL(x15 + x11, 7);
        x7 ^= ROTL(x3 + x15, 9);
        x11 ^= ROTL(x7 + x3, 13);
        x15 ^= ROTL(x11 + x7, 18);
        /* Rows. */
        x1 ^= ROTL(x0 + x3, 7);
        x2 ^= ROTL(x1 + x0, 9);
        x3 ^= ROTL(x2 + x1, 13);
        x0 ^= ROTL(x3 + x2, 18);
        x6 ^= ROTL(x5 + x4, 7);
        x7 ^= ROTL(x6 + x5, 9);
        x4 ^= ROTL(x7 + x6, 13);
        x5 ^= ROTL(x4 + x7, 18);
        x11 ^= ROTL(x10 + x9, 7);
        x8 ^= ROTL(x11 + x10, 9);
        x9 ^= ROTL(x8 + x11, 13);
        x10 ^= ROTL(x9 + x8, 18);
        x12 ^= ROTL(x15 + x14, 7);
        x13 ^= ROTL(x12 + x15, 9);
        x14 ^= ROTL(x13 + x12, 13);
        x15 ^= ROTL(x14 + x13, 18);
    }
    s[0] += x0;
    s[1] += x5;
    s[2] += x10;
    s[3] += x15;
    s[4] += x4;
    s[5] += x9;
    s[6] += x14;
    s[7] += x3;
    s[8] += x8;
    s[9] += x13;
    s[10] += x2;
    s[11] += x7;
    s[12] += x12;
    s[13] += x1;
    s[14] += x6;
    s[15] += x11;
}

/* out = BlockMix(in ^ mask), mask 0 for none, on blocks of 2r sub-blocks;
   returns Integerify's word of out. Neither in nor mask overlaps out. */
static uint32_t block_mix_portable(const uint32_t* in, const uint32_t* mask, uint32_t* out, size_t r) {
    const size_t count = 2 * r;
    uint32_t x[16];
    size_t i, k;
    for (k = 0; k < 16; ++k)
        x[k] = in[16 * (count - 1) + k] ^ (mask ? mask[16 * (count - 1) + k] : 0);
    for (i = 0; i < count; ++i) {
        /* Even sub-blocks go to the first half of out, odd ones to the second. */
        uint32_t* y = out + 16 * ((i & 1) ? r + i / 2 : i / 2);
        for (k = 0; k < 16; ++k)
            x[k] ^= in[16 * i + k] ^ (mask ? mask[16 * i + k] : 0);
        salsa_portable(x);
        for (k = 0; k < 16; ++k)
            y[k] = x[k];
    }
    return x[0];
}

static void romix_portable(uint32_t* v, uint32_t* x, uint32_t* y, size_t r, size_t n) {
    const size_t block = 32 * r; /* words */
    size_t i, j;
    for (i = 0; i + 1 < n; ++i)
        block_mix_portable(v + i * block, 0, v + (i + 1) * block, r);
    j = block_mix_portable(v + (n - 1) * block, 0, x, r) & (n - 1);
    for (i = 0; i < n; i += 2) {
        j = block_mix_portable(x, v + j * block, y, r) & (n - 1);
        j = block_mix_portable(y, v + j * block, x, r) & (n - 1);
    }
}

#ifdef KR_SCRYPT_X86

#define FORM(name) name##_sse2
#define FORM_TARGET "sse2"
#define FORM_ROTL(v, n) _mm_or_si128(_mm_slli_epi32(v, n), _mm_srli_epi32(v, 32 - (n)))
#include "engine/crypto/ScryptMixVector.inc"
#undef FORM
#undef FORM_TARGET

#define FORM(name) name##_avx2
#define FORM_TARGET "avx2"
#include "engine/crypto/ScryptMixVector.inc"
#undef FORM
#undef FORM_TARGET
#undef FORM_ROTL

/* One instruction for the rotation shortens each step's chain of latencies. */
#define FORM(name) name##_avx512vl
#define FORM_TARGET "avx512f,avx512vl"
#define FORM_ROTL(v, n) _mm_rol_epi32(v, n)
#include "engine/crypto/ScryptMixVector.inc"
#undef FORM
#undef FORM_TARGET
#undef FORM_ROTL

/* The extended control register 0: which register states the system saves. */
static uint32_t enabled_states(void) {
    uint32_t low, high;
    __asm__ __volatile__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    (void)high;
    return low;
}

int kr_scrypt_form_runs(int form) {
    unsigned a, b, c, d, states;
    if (form == KR_SCRYPT_PORTABLE) return 1;
    if (form < 0 || form >= KR_SCRYPT_FORMS || !__get_cpuid(1, &a, &b, &c, &d)) return 0;
    if (form == KR_SCRYPT_SSE2) return (d >> 26) & 1;
    /* AVX needs the system to save the vector registers (OSXSAVE, XCR0). */
    if (!((c >> 27) & 1) || !((c >> 28) & 1)) return 0;
    states = enabled_states();
    if ((states & 0x06) != 0x06 || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return 0;
    if (form == KR_SCRYPT_AVX2) return (b >> 5) & 1;
    /* AVX-512: the mask and upper register states too, AVX512F and VL. */
    return (states & 0xE6) == 0xE6 && ((b >> 16) & 1) && ((b >> 31) & 1);
}

#else

int kr_scrypt_form_runs(int form) { return form == KR_SCRYPT_PORTABLE; }

#endif

void kr_scrypt_romix_form(int form, unsigned char* B, unsigned r, unsigned long N, void* V, void* XY) {
    const size_t words = 32 * (size_t)r, n = N;
    uint32_t* v = (uint32_t*)V;
    uint32_t* x = (uint32_t*)XY;
    uint32_t* y = x + words;
    size_t k;

    /* V[0] = B as little-endian words, each sub-block in the diagonal order. */
    for (k = 0; k < words; ++k) {
        const unsigned char* p = B + 4 * k;
        v[(k & ~(size_t)15) + SLOT_OF_WORD(k & 15)] =
            (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    }
    switch (form) {
#ifdef KR_SCRYPT_X86
    case KR_SCRYPT_SSE2: romix_sse2(v, x, y, r, n); break;
    case KR_SCRYPT_AVX2: romix_avx2(v, x, y, r, n); break;
    case KR_SCRYPT_AVX512VL: romix_avx512vl(v, x, y, r, n); break;
#endif
    default: romix_portable(v, x, y, r, n); break;
    }
    for (k = 0; k < words; ++k) {
        const uint32_t w = x[(k & ~(size_t)15) + SLOT_OF_WORD(k & 15)];
        unsigned char* p = B + 4 * k;
        p[0] = (unsigned char)w;
        p[1] = (unsigned char)(w >> 8);
        p[2] = (unsigned char)(w >> 16);
        p[3] = (unsigned char)(w >> 24);
    }
}

void kr_scrypt_romix(unsigned char* B, unsigned r, unsigned long N, void* V, void* XY) {
    int form = KR_SCRYPT_FORMS - 1;
    while (!kr_scrypt_form_runs(form))
        --form;
    kr_scrypt_romix_form(form, B, r, N, V, XY);
}
