/* scrypt's ROMix over BlockMix-Salsa20/8 (RFC 7914, sections 3 to 5), on
   32-bit words. No C library: every copy is a plain loop, and the build
   compiles this file with -fno-tree-loop-distribute-patterns so that gcc does
   not turn those loops back into memcpy calls (a test checks the object). */
#include "engine/crypto/ScryptMix.h"

#include <stdint.h>

#define ROTL(v, n) (((v) << (n)) | ((v) >> (32 - (n))))

/* x = Salsa20/8(x), and out receives the same 16 words. */
static void salsa20_8(uint32_t x[16], uint32_t out[16]) {
    uint32_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7], x8 = x[8],
             x9 = x[9], x10 = x[10], x11 = x[11], x12 = x[12], x13 = x[13], x14 = x[14], x15 = x[15];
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
    out[0] = x[0] += x0;
    out[1] = x[1] += x1;
    out[2] = x[2] += x2;
    out[3] = x[3] += x3;
    out[4] = x[4] += x4;
    out[5] = x[5] += x5;
    out[6] = x[6] += x6;
    out[7] = x[7] += x7;
    out[8] = x[8] += x8;
    out[9] = x[9] += x9;
    out[10] = x[10] += x10;
    out[11] = x[11] += x11;
    out[12] = x[12] += x12;
    out[13] = x[13] += x13;
    out[14] = x[14] += x14;
    out[15] = x[15] += x15;
}

/* out = BlockMix(in ^ mask), 2r sub-blocks of 16 words; mask may be 0. When
   save is given it receives in (ROMix's first loop fills V this way, so
   that no separate copy pass is needed). in, out and save do not overlap. */
static void block_mix(const uint32_t* in, const uint32_t* mask, uint32_t* save, uint32_t* out, unsigned r) {
    const unsigned count = 2 * r;
    const uint32_t* last = in + 16 * (count - 1);
    uint32_t x[16];
    unsigned i, k;
    if (mask) {
        const uint32_t* mask_last = mask + 16 * (count - 1);
        for (k = 0; k < 16; ++k)
            x[k] = last[k] ^ mask_last[k];
    } else {
        for (k = 0; k < 16; ++k)
            x[k] = last[k];
    }
    for (i = 0; i < count; ++i) {
        const uint32_t* b = in + 16 * i;
        /* Even sub-blocks go to the first half of out, odd ones to the second. */
        uint32_t* y = out + 16 * ((i & 1) ? r + i / 2 : i / 2);
        if (mask) {
            const uint32_t* m = mask + 16 * i;
            for (k = 0; k < 16; ++k)
                x[k] ^= b[k] ^ m[k];
        } else if (save) {
            uint32_t* s = save + 16 * i;
            for (k = 0; k < 16; ++k) {
                s[k] = b[k];
                x[k] ^= b[k];
            }
        } else {
            for (k = 0; k < 16; ++k)
                x[k] ^= b[k];
        }
        salsa20_8(x, y);
    }
}

/* Integerify: the first word of the last sub-block, reduced mod N. */
static unsigned long integerify(const uint32_t* x, unsigned r, unsigned long N) {
    return (unsigned long)x[16 * (2 * r - 1)] & (N - 1);
}

void kr_scrypt_romix(unsigned char* B, unsigned r, unsigned long N, void* V, void* XY) {
    const unsigned long words = 32ul * r;
    uint32_t* v = (uint32_t*)V;
    uint32_t* x = (uint32_t*)XY;
    uint32_t* y = x + words;
    unsigned long i, k;

    for (k = 0; k < words; ++k) {
        const unsigned char* p = B + 4 * k;
        x[k] = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    }
    /* V[i] = X, X = BlockMix(X), with X and Y taking turns (N is even). */
    for (i = 0; i < N; i += 2) {
        block_mix(x, 0, v + i * words, y, r);
        block_mix(y, 0, v + (i + 1) * words, x, r);
    }
    /* X = BlockMix(X ^ V[Integerify(X)]). */
    for (i = 0; i < N; i += 2) {
        block_mix(x, v + integerify(x, r, N) * words, 0, y, r);
        block_mix(y, v + integerify(y, r, N) * words, 0, x, r);
    }
    for (k = 0; k < words; ++k) {
        unsigned char* p = B + 4 * k;
        p[0] = (unsigned char)x[k];
        p[1] = (unsigned char)(x[k] >> 8);
        p[2] = (unsigned char)(x[k] >> 16);
        p[3] = (unsigned char)(x[k] >> 24);
    }
}
