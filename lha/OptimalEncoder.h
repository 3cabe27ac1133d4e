// Compressing one member's data by the cheapest path: every match the tree finds is weighed at the
// prices of the codes written last, in blocks cut where the data's statistics change.
#pragma once
#include "engine/core/ByteStream.h"
#include "lha/MemberEncoder.h"
#include "lha/Methods.h"

namespace kagiroku {

struct OptimalTuning {
    int depth = 12;              // tree nodes visited per position
    unsigned nice = 48;          // a match this long is taken as it is, and its positions are not parsed
    unsigned skipNice = 32;      // a position not parsed is entered beside its first match this long
    int passes = 1;              // parses of each part of a block: the first priced by the codes written
                                 // last, each further one by the codes of the one before
    unsigned minBlock = 4096;    // bytes of data in a part of a block at least
    unsigned maxBlock = 262144;  // bytes of data gathered per block at most (up to 512 KiB)
    bool twoThreads = true;      // parse each block on a second thread while the next is gathered
                                 // (the output is the same either way)
};

// Reads `in` to its end and writes the method's stream (-lh5-, -lh6- or -lh7-) to `out`.
EncodedMember EncodeOptimal(const LhaMethod& method, ByteSource& in, ByteSink& out,
                            const OptimalTuning& tuning = OptimalTuning());

}  // namespace kagiroku
