// The byte cipher: the reference rules, the dispatch to vector kernels, and the file operations.
#include "engine/format1/Cipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/format1/CipherKernels.h"
#include "engine/format1/Container.h"

namespace kagiroku {

std::uint8_t Rotate(std::uint8_t value, int32_t count, RotateDirection direction) {
    const unsigned s = static_cast<unsigned>(count) & 7u;
    if (s == 0) return value;
    const unsigned v = value;
    const unsigned r = direction == RotateDirection::Left ? (v << s) | (v >> (8 - s)) : (v >> s) | (v << (8 - s));
    return static_cast<std::uint8_t>(r);
}

std::uint8_t KeyChecksum(const std::string& password) {
    // Eight bytes at a time, then the lanes folded together.
    std::uint64_t wide = 0;
    std::size_t i = 0;
    for (; i + 8 <= password.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, password.data() + i, 8);
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    auto c = static_cast<std::uint8_t>(wide);
    for (; i < password.size(); ++i)
        c ^= static_cast<std::uint8_t>(password[i]);
    return c;
}

namespace {

// The password as the rules see it: L = length mod 256 and C = checksum.
struct Key {
    const std::uint8_t* bytes;
    int32_t length;
    std::uint8_t checksum;
};

// Fold rule, byte by byte as it is defined: B[i mod n] ^= P[i] ^ C. It is its
// own inverse, so both directions use it.
void FoldReference(const Key& key, std::uint8_t* buffer, int32_t length) {
    for (int32_t i = 0; i < key.length; ++i)
        buffer[i % length] ^= key.bytes[i] ^ key.checksum;
}

// The same, laying the key onto the block in runs of `length` bytes, eight at a time.
void FoldFast(const Key& key, std::uint8_t* buffer, int32_t length) {
    const std::uint64_t c = key.checksum * 0x0101010101010101ull;
    for (int32_t start = 0; start < key.length; start += length) {
        const int32_t run = std::min(length, key.length - start);
        int32_t j = 0;
        for (; j + 8 <= run; j += 8) {
            std::uint64_t b, k;
            std::memcpy(&b, buffer + j, 8);
            std::memcpy(&k, key.bytes + start + j, 8);
            b ^= k ^ c;
            std::memcpy(buffer + j, &b, 8);
        }
        for (; j < run; ++j)
            buffer[j] ^= key.bytes[start + j] ^ key.checksum;
    }
}

// The rotate rule from position `from` to the end, one byte at a time.
void RotateReference(const Key& key, std::uint8_t* buffer, int32_t from, int32_t length, bool decipher) {
    for (int32_t i = from; i < length; ++i) {
        const auto k = static_cast<std::uint8_t>(key.bytes[i % key.length] ^ key.checksum);
        const int32_t count = (i + key.checksum) % 8;
        buffer[i] = decipher ? Rotate(buffer[i], count, RotateDirection::Right) ^ k
                             : Rotate(buffer[i] ^ k, count, RotateDirection::Left);
    }
}

void TransformBlock(const std::string& password, std::uint8_t* buffer, int32_t length, bool decipher, bool fast) {
    const Key key{reinterpret_cast<const std::uint8_t*>(password.data()), static_cast<int32_t>(password.size() & 0xFF),
                  KeyChecksum(password)};
    // An empty password means no transform; one of 256 bytes wraps to length
    // 0, and callers never pass one.
    if (key.length == 0 || length < 1) return;
    if (key.length > length) {
        if (fast) {
            FoldFast(key, buffer, length);
        } else {
            FoldReference(key, buffer, length);
        }
        return;
    }
    int32_t done = 0;
    if (fast) done = RotateRuleVector(key.bytes, key.length, key.checksum, buffer, length, decipher);
    if (done < length) RotateReference(key, buffer, done, length, decipher);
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

void EncipherAndWrite(BinaryFile& file, const std::string& password, std::uint8_t* buffer, int32_t length) {
    EncipherBlock(password, buffer, length);
    file.Write(buffer, length);
}

int32_t ReadAndDecipher(BinaryFile& file, const std::string& password, std::uint8_t* buffer, int32_t length) {
    const int32_t n = std::min(length, BlockSize);
    if (n < 1) return 0;
    const int32_t got = file.Read(buffer, n);
    // A short answer to a request below a whole block stays as read: it was
    // not enciphered at this length.
    if (got >= 1 && !password.empty() && (got == n || n == BlockSize)) DecipherBlock(password, buffer, n);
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
