// Compressing one member's data: -lh5- by the lazy parse, and the method's own writer.
#pragma once
#include <cstdint>

#include "engine/core/ByteStream.h"
#include "lha/Methods.h"

namespace kagiroku {

struct EncodedMember {
    uint64_t originalSize = 0;
    uint16_t crc = 0;
};

// Tuning of the match search; the defaults are the library's.
struct MatchTuning {
    int maxChain = 48;     // earlier positions looked at per position
    int goodLength = 16;   // with a match this long, looking ahead searches a quarter as far
    int lazyLength = 64;   // a match this long is taken without looking ahead
    int niceLength = 128;  // a match this long ends the search
    unsigned codesPerBlock = 24000;
};

// Reads `in` to its end and writes the -lh5- stream to `out`. The sink may throw to stop early.
EncodedMember EncodeLh5(ByteSource& in, ByteSink& out, const MatchTuning& tuning = MatchTuning());

// Reads `in` to its end and writes it to `out` in a compressed method (-lh5-, -lh6- or -lh7-),
// by the parse its traits name.
EncodedMember EncodeMember(const LhaMethod& method, ByteSource& in, ByteSink& out);

}  // namespace kagiroku
