// Vector kernels of the cipher's rotate rule (internal to the engine).
#pragma once

#include <cstdint>

namespace kagiroku {

// Applies the rotate rule to a prefix of buffer[0..length) with the widest
// vector unit the processor offers, and returns the length of that prefix (a
// multiple of the vector width; 0 when no vector unit is used). The caller
// finishes the rest byte by byte. key holds keyLength (1..255) bytes.
int32_t RotateRuleVector(const std::uint8_t* key, int32_t keyLength, std::uint8_t checksum, std::uint8_t* buffer,
                         int32_t length, bool decipher);

// Which kernel RotateRuleVector uses: "avx2", "sse2" or "none".
const char* RotateRuleKernelName();

}  // namespace kagiroku
