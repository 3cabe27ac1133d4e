/* The container's byte cipher, deciphering side: a block is turned back in
   place under the password, by the fold rule when the block is shorter than
   the password and by the rotate rule otherwise. */
#include "stub/Stub.h"

/* Words read and written at any address. */
typedef StubWord __attribute__((may_alias, aligned(1))) LooseWord;

/* Every byte of a word holding `byte`. */
#define EACH_BYTE(byte) ((StubWord)-1 / 0xFF * (byte))

uint8_t Rotate(uint8_t value, uint32_t count) {
    uint32_t s = count & 7;
    if (s == 0) return value;
    return (uint8_t)((value >> s) | (value << (8 - s)));
}

uint8_t KeyChecksum(const StubPassword* password) {
    uint8_t c = 0;
    for (uint32_t i = 0; i < password->length; ++i)
        c ^= password->bytes[i];
    return c;
}

void PrepareKey(const StubPassword* password, StubKey* key) {
    uint32_t length = password->length & 0xFF;
    uint8_t c = KeyChecksum(password);
    key->length = length;
    key->checksum = c;
    for (uint32_t i = 0, k = 0; length && i < KR1_BLOCK_SIZE; ++i) {
        key->stream[i] = password->bytes[k] ^ c;
        if (++k == length) k = 0;
    }
    for (uint32_t w = 0; w < STUB_WORDS_PER_8; ++w) {
        for (uint32_t step = 0; step < 3; ++step) {
            StubWord lanes = 0;
            for (uint32_t b = 0; b < sizeof(StubWord); ++b)
                if (((w * sizeof(StubWord) + b + c) >> step) & 1) lanes |= (StubWord)0xFF << (8 * b);
            key->lanes[w][step] = lanes;
        }
    }
}

/* Turns the bytes of the chosen lanes right by `bits`, the others not. */
static inline __attribute__((always_inline)) StubWord TurnLanes(StubWord w, unsigned bits, StubWord lanes) {
    StubWord turned =
        ((w >> bits) & EACH_BYTE(0xFF >> bits)) | ((w << (8 - bits)) & EACH_BYTE((0xFF << (8 - bits)) & 0xFF));
    return w ^ ((w ^ turned) & lanes);
}

/* The rotate rule over whole 8-byte groups, a word at a time: each lane is
   turned by 1, 2 and 4 bits as its count asks, then the key bytes applied. */
static void DecipherGroups(const StubKey* key, unsigned char* block, uint32_t n) {
    /* The lanes stay in registers: the block's words may alias the key. */
    StubWord lanes[STUB_WORDS_PER_8][3];
    for (uint32_t w = 0; w < STUB_WORDS_PER_8; ++w)
        for (uint32_t step = 0; step < 3; ++step)
            lanes[w][step] = key->lanes[w][step];
    for (uint32_t i = 0; i < n; i += 8) {
        for (uint32_t w = 0; w < STUB_WORDS_PER_8; ++w) {
            LooseWord* at = (LooseWord*)(block + i + w * sizeof(StubWord));
            StubWord v = TurnLanes(*at, 1, lanes[w][0]);
            v = TurnLanes(v, 2, lanes[w][1]);
            v = TurnLanes(v, 4, lanes[w][2]);
            *at = v ^ *(const LooseWord*)(key->stream + i + w * sizeof(StubWord));
        }
    }
}

void DecipherBlock(const StubKey* key, unsigned char* block, uint32_t n) {
    uint32_t length = key->length;
    if (length == 0 || n == 0) return;
    if (length > n) {
        /* Fold rule: every password byte lands on the block cyclically. */
        uint32_t at = 0;
        for (uint32_t i = 0; i < length; ++i) {
            block[at] ^= key->stream[i];
            if (++at == n) at = 0;
        }
        return;
    }
    if (n > KR1_BLOCK_SIZE) n = KR1_BLOCK_SIZE;
    uint32_t whole = n & ~(uint32_t)7;
    DecipherGroups(key, block, whole);
    for (uint32_t i = whole; i < n; ++i)
        block[i] = Rotate(block[i], i + key->checksum) ^ key->stream[i];
}

int32_t ReadAndDecipher(StubFile file, const StubKey* key, unsigned char* buffer, uint32_t n) {
    if (n > KR1_BLOCK_SIZE) n = KR1_BLOCK_SIZE;
    int32_t got = Checked(PlatformRead(file, buffer, n));
    /* A short answer to a request below a whole block stays as it was read. */
    if (n >= 1 && got >= 1 && ((uint32_t)got == n || n == KR1_BLOCK_SIZE)) DecipherBlock(key, buffer, n);
    return got;
}

uint32_t ReadDecipheredString(StubFile file, const StubKey* key, unsigned char* text, uint32_t n) {
    int32_t got = ReadAndDecipher(file, key, text, n);
    return got > 0 ? (uint32_t)got : 0;
}
