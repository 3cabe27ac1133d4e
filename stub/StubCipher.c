/* The container's byte cipher, deciphering side: a block is turned back in
   place under the password, by the fold rule when the block is shorter than
   the password and by the rotate rule otherwise. */
#include "stub/Stub.h"

uint8_t Rotate(uint8_t value, uint32_t count)
{
    uint32_t s = count & 7;
    if (s == 0)
        return value;
    return (uint8_t)((value >> s) | (value << (8 - s)));
}

uint8_t KeyChecksum(const StubPassword* password)
{
    uint8_t c = 0;
    for (uint32_t i = 0; i < password->length; ++i)
        c ^= password->bytes[i];
    return c;
}

void DecipherBlock(const StubPassword* password, unsigned char* block, uint32_t n)
{
    uint32_t length = password->length & 0xFF;
    if (length == 0 || n == 0)
        return;
    uint8_t c = KeyChecksum(password);
    if (length > n) {
        /* Fold rule: every password byte lands on the block cyclically. */
        uint32_t at = 0;
        for (uint32_t i = 0; i < length; ++i) {
            block[at] ^= password->bytes[i] ^ c;
            if (++at == n)
                at = 0;
        }
        return;
    }
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
        block[i] = Rotate(block[i], i + c) ^ password->bytes[k] ^ c;
        if (++k == length)
            k = 0;
    }
}

int32_t ReadAndDecipher(StubFile file, const StubPassword* password,
                        unsigned char* buffer, uint32_t n)
{
    if (n > STUB_BLOCK_SIZE)
        n = STUB_BLOCK_SIZE;
    int32_t got = Checked(PlatformRead(file, buffer, n));
    /* A short answer to a request below a whole block stays as it was read. */
    if (n >= 1 && got >= 1 && ((uint32_t)got == n || n == STUB_BLOCK_SIZE))
        DecipherBlock(password, buffer, n);
    return got;
}

uint32_t ReadDecipheredString(StubFile file, const StubPassword* password,
                              unsigned char* text, uint32_t n)
{
    int32_t got = ReadAndDecipher(file, password, text, n);
    return got > 0 ? (uint32_t)got : 0;
}
