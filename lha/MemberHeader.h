// Member headers: reading levels 0, 1 and 2 (with their extended headers), writing level 2.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lha/FileIo.h"

namespace kagiroku {

struct MemberHeader {
    char method[5] = {'-', 'l', 'h', '0', '-'};
    int level = 2;
    uint64_t headerSize = 0;  // bytes from the member's start to its data
    uint32_t dataSize = 0;    // packed data only, extended headers excluded
    uint32_t originalSize = 0;
    int64_t modified = 0;  // seconds since 1970, UTC
    uint8_t attribute = 0x20;
    uint16_t fileCrc = 0;
    uint8_t osId = 0;
    std::string name;       // the stored name; at levels 0 and 1 it may carry a path
    std::string directory;  // the directory extended header, 0xFF between components
    bool hasUnixMode = false;
    uint16_t unixMode = 0;

    bool IsDirectoryOrLink() const;
};

enum class HeaderRead { kMember, kEnd };

// Reads the header at the reader's position; kEnd at the end marker or the end of the file.
// Throws LhaError: kLhaNotArchive when the bytes are no member header at all, kLhaHeaderCrc for a
// failed checksum or CRC, kLhaHeaderBroken for a header cut short, inconsistent or of level 3.
HeaderRead ReadMemberHeader(FileReader& in, MemberHeader& h);

// The level-2 header for h (method, sizes, time, CRC, OS id and name are used).
std::vector<uint8_t> MakeLevel2Header(const MemberHeader& h);

}  // namespace kagiroku
