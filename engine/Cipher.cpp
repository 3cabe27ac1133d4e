// The byte cipher: the reference rules, the dispatch to vector kernels, and the file operations.
#include "engine/Cipher.h"

#include <algorithm>
#include <vector>

#include "engine/CipherKernels.h"
#include "engine/Container.h"

namespace kagiroku {

std::uint8_t Rotate(std::uint8_t value, int32_t count, RotateDirection direction) {
    const unsigned s = static_cast<unsigned>(count) & 7u;
    if (s == 0) return value;
    const unsigned v = value;
    const unsigned r = direction == RotateDirection::Left ? (v << s) | (v >> (8 - s))
                                                          : (v >> s) | (v << (8 - s));
    return static_cast<std::uint8_t>(r);
}

std::uint8_t KeyChecksum(const std::string& password) {
    std::uint8_t c = 0;
    for (char b : password) c ^= static_cast<std::uint8_t>(b);
    return c;
}

namespace {

// Fold rule: every password byte is folded onto the block cyclically. It is
// its own inverse, so both directions use it.
void FoldBlock(const std::string& password, std::uint8_t* buffer, int32_t length) {
    const std::uint8_t c = KeyChecksum(password);
    const int32_t l = static_cast<int32_t>(password.size() & 0xFF);
    for (int32_t i = 0; i < l; ++i)
        buffer[i % length] ^= static_cast<std::uint8_t>(password[i]) ^ c;
}

int32_t KeyLength(const std::string& password) {
    return static_cast<int32_t>(password.size() & 0xFF);
}

// The rotate rule from position `from` to the end, one byte at a time.
void RotateRuleScalar(const std::string& password, std::uint8_t* buffer, int32_t from,
                      int32_t length, bool decipher) {
    const std::uint8_t c = KeyChecksum(password);
    const int32_t l = KeyLength(password);
    for (int32_t i = from; i < length; ++i) {
        const auto k = static_cast<std::uint8_t>(static_cast<std::uint8_t>(password[i % l]) ^ c);
        const int32_t count = (i + c) % 8;
        buffer[i] = decipher ? Rotate(buffer[i], count, RotateDirection::Right) ^ k
                             : Rotate(buffer[i] ^ k, count, RotateDirection::Left);
    }
}

void TransformBlock(const std::string& password, std::uint8_t* buffer, int32_t length,
                    bool decipher, bool allowVector) {
    const int32_t l = KeyLength(password);
    if (password.empty() || length < 1) return;
    // A password of 256 bytes wraps to length 0; callers never pass one.
    if (l == 0) return;
    if (l > length) {
        FoldBlock(password, buffer, length);
        return;
    }
    int32_t done = 0;
    if (allowVector) {
        const auto* key = reinterpret_cast<const std::uint8_t*>(password.data());
        done = RotateRuleVector(key, l, KeyChecksum(password), buffer, length, decipher);
    }
    RotateRuleScalar(password, buffer, done, length, decipher);
}

}  // namespace

void EncipherBlock(const std::string& password, std::uint8_t* buffer, int32_t length) {
    TransformBlock(password, buffer, length, false, true);
}

void DecipherBlock(const std::string& password, std::uint8_t* buffer, int32_t length) {
    TransformBlock(password, buffer, length, true, true);
}

void EncipherBlockScalar(const std::string& password, std::uint8_t* buffer, int32_t length) {
    TransformBlock(password, buffer, length, false, false);
}

void DecipherBlockScalar(const std::string& password, std::uint8_t* buffer, int32_t length) {
    TransformBlock(password, buffer, length, true, false);
}

void EncipherAndWrite(BinaryFile& file, const std::string& password, std::uint8_t* buffer,
                      int32_t length) {
    EncipherBlock(password, buffer, length);
    file.Write(buffer, length);
}

int32_t ReadAndDecipher(BinaryFile& file, const std::string& password, std::uint8_t* buffer,
                        int32_t length) {
    const int32_t n = std::min(length, BlockSize);
    if (n < 1) return 0;
    const int32_t got = file.Read(buffer, n);
    // A short answer to a request below a whole block stays as read: it was
    // not enciphered at this length.
    if (got >= 1 && !password.empty() && (got == n || n == BlockSize))
        DecipherBlock(password, buffer, n);
    return got;
}

std::string ReadDecipheredString(BinaryFile& file, const std::string& password, int32_t count) {
    if (count < 1) return std::string();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, BlockSize)));
    const int32_t got = ReadAndDecipher(file, password, buffer.data(), count);
    if (got < 1) return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(got));
}

}  // namespace kagiroku
