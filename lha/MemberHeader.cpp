// Member headers of levels 0, 1 and 2. Every count read from the archive is checked before use.
#include "lha/MemberHeader.h"

#include <cstring>

#include "lha/Crc16.h"
#include "lha/LhaResult.h"
#include "lha/LhaPlatform.h"

namespace kagiroku {
namespace {

constexpr size_t kCommonBytes = 21;              // bytes 0-20: identical placement at every level
constexpr uint32_t kMaxExtendedBytes = 1 << 20;  // level-1 extended headers, all together
constexpr int64_t kFileTimeTo1970 = 11644473600LL;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

void ReadOrBreak(FileReader& in, uint8_t* data, size_t n) {
    if (!in.ReadExact(data, n)) throw LhaError(kLhaHeaderBroken);
}

// Takes what the library uses from one extended header (type byte first, size field excluded).
void ApplyExtended(MemberHeader& h, uint8_t type, const uint8_t* body, size_t n) {
    switch (type) {
    case 0x01: h.name.assign(reinterpret_cast<const char*>(body), n); break;
    case 0x02: h.directory.assign(reinterpret_cast<const char*>(body), n); break;
    case 0x40:
        if (n >= 1) h.attribute = body[0];
        break;
    case 0x41:
        if (n >= 16) {
            const uint64_t ticks = uint64_t{Le32(body + 8)} | (uint64_t{Le32(body + 12)} << 32);
            if (ticks) h.modified = static_cast<int64_t>(ticks / 10000000) - kFileTimeTo1970;
        }
        break;
    case 0x50:
        if (n >= 2) {
            h.hasUnixMode = true;
            h.unixMode = Le16(body);
        }
        break;
    case 0x54:
        if (n >= 4) h.modified = static_cast<int64_t>(Le32(body));
        break;
    default: break;  // unknown types are skipped
    }
}

void CheckMethodField(const uint8_t* b) {
    if (b[2] != '-' || b[6] != '-') throw LhaError(kLhaNotArchive);
    for (int i = 3; i < 6; ++i)
        if (b[i] < 0x20 || b[i] > 0x7E) throw LhaError(kLhaNotArchive);
}

void TakeCommonFields(MemberHeader& h, const uint8_t* b) {
    std::memcpy(h.method, b + 2, 5);
    h.dataSize = Le32(b + 7);
    h.originalSize = Le32(b + 11);
    h.attribute = b[19];
    h.level = b[20];
}

// Levels 0 and 1: a base header with an 8-bit size and an 8-bit sum.
void ReadLevel01(FileReader& in, MemberHeader& h, uint8_t* b) {
    const size_t total = size_t{b[0]} + 2;
    const size_t fixedTail = h.level == 0 ? 2 : 5;  // CRC; level 1 adds the OS id and the next size
    if (total < kCommonBytes + 1 + fixedTail) throw LhaError(kLhaHeaderBroken);
    ReadOrBreak(in, b + kCommonBytes, total - kCommonBytes);
    uint8_t sum = 0;
    for (size_t i = 2; i < total; ++i)
        sum = static_cast<uint8_t>(sum + b[i]);
    if (sum != b[1]) throw LhaError(kLhaHeaderCrc);
    const size_t nameLength = b[21];
    if (22 + nameLength + fixedTail > total) throw LhaError(kLhaHeaderBroken);
    h.name.assign(reinterpret_cast<const char*>(b + 22), nameLength);
    h.fileCrc = Le16(b + 22 + nameLength);
    h.modified = DosTimeToUnix(Le32(b + 15));
    h.headerSize = total;
    if (h.level == 0) return;

    h.osId = b[22 + nameLength + 2];
    uint32_t next = Le16(b + total - 2), extended = 0;
    std::vector<uint8_t> ext;
    while (next != 0) {
        if (next < 3 || extended + next > kMaxExtendedBytes) throw LhaError(kLhaHeaderBroken);
        ext.resize(next);
        ReadOrBreak(in, ext.data(), next);
        ApplyExtended(h, ext[0], ext.data() + 1, next - 3);
        extended += next;
        next = Le16(ext.data() + next - 2);
    }
    // At level 1 the packed size counts the extended headers too.
    if (extended > h.dataSize) throw LhaError(kLhaHeaderBroken);
    h.dataSize -= extended;
    h.headerSize += extended;
}

// Level 2: a 16-bit total size, extended headers inside it, and a CRC of the whole header.
void ReadLevel2(FileReader& in, MemberHeader& h, uint8_t* b) {
    const size_t total = Le16(b);
    if (total < 26) throw LhaError(kLhaHeaderBroken);
    ReadOrBreak(in, b + kCommonBytes, total - kCommonBytes);
    h.modified = static_cast<int64_t>(Le32(b + 15));
    h.fileCrc = Le16(b + 21);
    h.osId = b[23];
    h.headerSize = total;
    size_t at = 24, crcAt = 0;
    uint32_t next = Le16(b + at);
    at += 2;
    while (next != 0) {
        if (next < 3 || at + next > total) throw LhaError(kLhaHeaderBroken);
        if (b[at] == 0x00 && next >= 5) crcAt = at + 1;
        ApplyExtended(h, b[at], b + at + 1, next - 3);
        at += next;
        next = Le16(b + at - 2);
    }
    if (crcAt != 0) {
        const uint16_t stored = Le16(b + crcAt);
        b[crcAt] = b[crcAt + 1] = 0;
        if (Crc16Update(0, b, total) != stored) throw LhaError(kLhaHeaderCrc);
    }
}

}  // namespace

bool MemberHeader::IsDirectoryOrLink() const {
    if (std::memcmp(method, "-lhd-", 5) == 0 || (attribute & 0x10) != 0) return true;
    const uint16_t type = unixMode & 0xF000;
    return hasUnixMode && (type == 0x4000 || type == 0xA000);
}

HeaderRead ReadMemberHeader(FileReader& in, MemberHeader& h) {
    h = MemberHeader();
    std::vector<uint8_t> b(1 << 16);
    if (in.Read(b.data(), 1) == 0 || b[0] == 0) return HeaderRead::kEnd;
    size_t got = 1;
    while (got < kCommonBytes) {
        const size_t n = in.Read(b.data() + got, kCommonBytes - got);
        if (n == 0) break;
        got += n;
    }
    // Too short to hold even a method name: no header at all.
    if (got < 7) throw LhaError(kLhaNotArchive);
    CheckMethodField(b.data());
    if (got < kCommonBytes) throw LhaError(kLhaHeaderBroken);
    TakeCommonFields(h, b.data());
    switch (h.level) {
    case 0:
    case 1: ReadLevel01(in, h, b.data()); break;
    case 2: ReadLevel2(in, h, b.data()); break;
    default: throw LhaError(kLhaHeaderBroken);
    }
    return HeaderRead::kMember;
}

std::vector<uint8_t> MakeLevel2Header(const MemberHeader& h) {
    // Base header (26), CRC extension (5), name extension (3 + name); a padding byte keeps the
    // low byte of the size from reading as the end marker.
    size_t total = 26 + 5 + 3 + h.name.size();
    const bool pad = (total & 0xFF) == 0;
    if (pad) ++total;
    std::vector<uint8_t> b(total, 0);
    PutLe16(b.data(), static_cast<uint32_t>(total));
    std::memcpy(b.data() + 2, h.method, 5);
    PutLe32(b.data() + 7, h.dataSize);
    PutLe32(b.data() + 11, h.originalSize);
    PutLe32(b.data() + 15, static_cast<uint32_t>(h.modified));
    b[19] = 0x20;
    b[20] = 2;
    PutLe16(b.data() + 21, h.fileCrc);
    b[23] = h.osId;
    PutLe16(b.data() + 24, 5);
    b[26] = 0x00;  // header CRC, filled in last
    PutLe16(b.data() + 29, static_cast<uint32_t>(3 + h.name.size()));
    b[31] = 0x01;
    std::memcpy(b.data() + 32, h.name.data(), h.name.size());
    // The name extension's next-size field stays 0: the chain ends there.
    PutLe16(b.data() + 27, Crc16Update(0, b.data(), total));
    return b;
}

}  // namespace kagiroku
