// Decoding one member's data (-lh0-, -lh5-, -lh6-, -lh7-) from its packed bytes into a sink.
#pragma once
#include <cstdint>

#include "engine/core/ByteStream.h"
#include "lha/Methods.h"

namespace kagiroku {

// Writes exactly originalSize bytes to `out` and returns their CRC-16. `packed` must end where
// the member's data ends. Throws LhaError: kLhaHuffmanCode for a bad table or code,
// kLhaHeaderBroken when the data ends too soon.
uint16_t DecodeMember(const LhaMethod& method, ByteSource& packed, uint64_t originalSize, ByteSink& out);

}  // namespace kagiroku
