// The password byte cipher: blocks transformed in place, and the file operations built on it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files/BinaryFile.h"

namespace kagiroku {

// The cipher works on raw password bytes: the CP932 form that the container
// stores (Container.h converts the platform's text before calling it). Only the
// length modulo 256 is used, so callers keep passwords at 255 bytes at most.

enum class RotateDirection { Left, Right };

// value rotated by count mod 8 bits.
std::uint8_t Rotate(std::uint8_t value, int32_t count, RotateDirection direction);
// XOR of all password bytes (0 for an empty password).
std::uint8_t KeyChecksum(const std::string& password);

// Transform buffer[0..length) in place; the fold rule when the password is
// longer than the block, the rotate rule otherwise. An empty password or a
// length below 1 leaves the buffer unchanged.
void EncipherBlock(const std::string& password, std::uint8_t* buffer, int32_t length);
void DecipherBlock(const std::string& password, std::uint8_t* buffer, int32_t length);

// The byte-at-a-time reference of the two transforms. EncipherBlock and
// DecipherBlock choose a vectorised path when the processor offers one and
// must give exactly these results.
void EncipherBlockScalar(const std::string& password, std::uint8_t* buffer, int32_t length);
void DecipherBlockScalar(const std::string& password, std::uint8_t* buffer, int32_t length);

// Enciphers buffer[0..length) in place, then writes those bytes at the file's
// position. length >= 1.
void EncipherAndWrite(BinaryFile& file, const std::string& password, std::uint8_t* buffer, int32_t length);
// Reads up to length (at most BlockSize) bytes and deciphers them when all
// were read or a whole block was asked for; returns the count read (0 at the
// end of the file). buffer holds at least min(length, BlockSize) bytes.
int32_t ReadAndDecipher(BinaryFile& file, const std::string& password, std::uint8_t* buffer, int32_t length);
// ReadAndDecipher into a buffer of count bytes; returns the bytes read ("" if none).
std::string ReadDecipheredString(BinaryFile& file, const std::string& password, int32_t count);

}  // namespace kagiroku
