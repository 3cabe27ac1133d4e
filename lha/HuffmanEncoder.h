// Code lengths (limited to 16 bits) from symbol frequencies, and canonical codes from lengths.
#pragma once
#include <cstdint>

namespace kagiroku {

// Sets lengths[0..count) from freqs; unused symbols get 0. Returns the number of used symbols.
// With fewer than two used symbols no lengths are set beyond zeros (the one-symbol form applies).
int BuildCodeLengths(const uint32_t* freqs, int count, int maxLength, uint8_t* lengths);

// Canonical codes: shorter codes first, equal lengths in symbol order.
void AssignCanonicalCodes(const uint8_t* lengths, int count, uint16_t* codes);

}  // namespace kagiroku
