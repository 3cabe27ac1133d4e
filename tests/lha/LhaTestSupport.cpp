// Helpers for the LHA tests.
#include "LhaTestSupport.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "lha/Crc16.h"
#include "lha/MemberEncoder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace kagiroku::test {

// Sets only the last-write time on Windows, but both the access and modification times elsewhere,
// to `unixTime` in seconds since the Unix epoch.
void SetFileTime(const std::string& path, int64_t unixTime) {
#ifdef _WIN32
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // FILETIME counts 100-nanosecond ticks from 1601, and 116444736000000000 is that count at the
    // Unix epoch. So unixTime 1 gives 116444736010000000.
    const uint64_t ticks = static_cast<uint64_t>(unixTime) * 10000000 + 116444736000000000ULL;
    // FILETIME takes the low 32 bits first and the high 32 bits second.
    FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    ::SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
#else
    struct timespec times[2] = {{static_cast<time_t>(unixTime), 0}, {static_cast<time_t>(unixTime), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
#endif
}

// The same seed always gives the same bytes. Random words follow one another, each followed by a
// newline about one time in nine and by a blank otherwise. The result is cut to exactly n bytes,
// so the last word may end part-way.
Bytes TextBytes(size_t n, uint32_t seed) {
    static const char* const kWords[] = {"the",     "archive", "member",   "header", "of",   "and",   "compressed",
                                         "data",    "window",  "a",        "to",     "file", "name",  "level",
                                         "Huffman", "code",    "table",    "is",     "in",   "block", "stream",
                                         "with",    "length",  "position", "CRC"};
    std::mt19937 rng(seed);
    Bytes b;
    // The loop runs only while fewer than n bytes are held. The longest word plus its separator
    // adds 11 bytes, so the buffer never passes n + 10 and one reservation suffices.
    b.reserve(n + 16);
    while (b.size() < n) {
        const std::string w = kWords[rng() % (sizeof kWords / sizeof *kWords)];
        b.insert(b.end(), w.begin(), w.end());
        b.push_back(rng() % 9 == 0 ? '\n' : ' ');
    }
    b.resize(n);
    return b;
}

// This is a CRC-16 seeded with 0 over the whole buffer, the value a HandMember's crc field is
// checked against.
uint16_t Crc16Of(const Bytes& data) { return Crc16Update(0, data.data(), data.size()); }

size_t MemorySource::Read(uint8_t* out, size_t n) {
    // Each call hands out at most step_ bytes and never more than remain. With 10 bytes and step
    // 4, calls give 4, 4, 2 and then 0 at the end.
    n = std::min({n, step_, data_.size() - pos_});
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

Bytes CompressLh5(const Bytes& data) {
    MemorySource in(data);
    MemorySink out;
    EncodeLh5(in, out);
    return out.bytes;
}

// The data is kept as given under HandMember's default method "-lh0-", so the packed and original
// sizes are equal.
HandMember StoredMember(const std::string& name, const Bytes& data, int level) {
    HandMember m;
    m.level = level;
    m.name = name;
    m.data = data;
    m.originalSize = static_cast<uint32_t>(data.size());
    m.crc = Crc16Of(data);
    return m;
}

namespace {

// Values are written little-endian, low byte first; Put32 writes the low half and then the high
// half.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}

// Extended headers as [type][body][size of the next], chained from a first size field.
Bytes ExtendedHeaders(const HandMember& m, size_t* crcOffset) {
    std::vector<std::pair<uint8_t, Bytes>> list;
    // At level 2 the common header (type 0x00) goes first. Its two zero bytes are the slot
    // HeaderBytes later fills with the header CRC.
    if (m.level == 2) list.push_back({0x00, Bytes(2, 0)});
    if (m.level == 2) list.push_back({0x01, ToBytes(m.name)});
    if (!m.directory.empty()) list.push_back({0x02, ToBytes(m.directory)});
    if (m.unixMode >= 0)
        list.push_back({0x50, Bytes{static_cast<uint8_t>(m.unixMode), static_cast<uint8_t>(m.unixMode >> 8)}});
    Bytes b;
    // The leading two-byte field gives the first header's size, and each header ends with the next
    // one's size. A size is body + 3 (type byte plus size field), so a 5-byte name gives 8, and a
    // final 0 ends the chain.
    Put16(b, list.empty() ? 0 : static_cast<uint32_t>(list[0].second.size() + 3));
    for (size_t i = 0; i < list.size(); ++i) {
        // The offset points past the type byte into the body, counted within b. HeaderBytes moves
        // it to where ext lands.
        if (list[i].first == 0x00) *crcOffset = b.size() + 1;
        b.push_back(list[i].first);
        b.insert(b.end(), list[i].second.begin(), list[i].second.end());
        Put16(b, i + 1 < list.size() ? static_cast<uint32_t>(list[i + 1].second.size() + 3) : 0);
    }
    return b;
}

}  // namespace

Bytes HeaderBytes(const HandMember& m) {
    // Two bytes for the size and checksum, then the method; built in one go
    // (an insert behind a two-byte vector draws a false -Warray-bounds from GCC 12).
    Bytes h{0, 0};
    for (const char c : m.method)
        h.push_back(static_cast<uint8_t>(c));
    size_t crcOffset = 0;
    const Bytes ext = ExtendedHeaders(m, &crcOffset);
    // Dropping the leading size field leaves the total length of the extended headers. Level 1
    // counts that length in the packed-size field.
    const uint32_t extendedSize = static_cast<uint32_t>(ext.size() - 2);
    Put32(h, static_cast<uint32_t>(m.data.size()) + (m.level == 1 ? extendedSize : 0));
    Put32(h, m.originalSize);
    Put32(h, m.level == 2 ? 0x5F000000u : 0x4A2B6000u);  // 2020 as Unix time; a DOS date in 2017
    h.push_back(m.attribute);
    h.push_back(static_cast<uint8_t>(m.level));
    if (m.level == 2) {
        Put16(h, m.crc);
        h.push_back('U');
        h.insert(h.end(), ext.begin(), ext.end());
        // Before ext, a level-2 header holds 24 bytes: size 2, method 5, packed 4, original 4,
        // time 4, attribute 1, level 1, CRC 2 and 'U' 1.
        crcOffset += 24;
        // A total whose low byte would be zero gets one more zero byte, so 256 becomes 257.
        const size_t total = h.size() + ((h.size() & 0xFF) == 0 ? 1 : 0);
        h.resize(total, 0);
        h[0] = static_cast<uint8_t>(total);
        h[1] = static_cast<uint8_t>(total >> 8);
        // The CRC is taken over the whole header while its slot still holds zeros, then written
        // into that slot. breakHeaderCrc flips bits so the stored value no longer matches.
        const uint16_t crc = Crc16Update(0, h.data(), h.size());
        const uint16_t stored = m.breakHeaderCrc ? static_cast<uint16_t>(crc ^ 0x5555) : crc;
        h[crcOffset] = static_cast<uint8_t>(stored);
        h[crcOffset + 1] = static_cast<uint8_t>(stored >> 8);
        return h;
    }
    h.push_back(static_cast<uint8_t>(m.name.size()));
    h.insert(h.end(), m.name.begin(), m.name.end());
    Put16(h, m.crc);
    if (m.level == 1) {
        h.push_back('U');
        // Level 1 keeps only the first extended-size field inside the base header, which the size
        // byte and checksum cover. The remaining extended headers are appended after the checksum
        // at the end.
        h.insert(h.end(), ext.begin(), ext.begin() + 2);
    }
    // The size byte excludes the first two bytes. The checksum is the sum mod 256 of every byte
    // from index 2 on, and breakHeaderCrc makes it off by one.
    h[0] = static_cast<uint8_t>(h.size() - 2);
    uint8_t sum = 0;
    for (size_t i = 2; i < h.size(); ++i)
        sum = static_cast<uint8_t>(sum + h[i]);
    h[1] = m.breakHeaderCrc ? static_cast<uint8_t>(sum + 1) : sum;
    if (m.level == 1) h.insert(h.end(), ext.begin() + 2, ext.end());
    return h;
}

// Each header is followed directly by its packed data, and one zero byte ends the archive.
Bytes ArchiveBytes(const std::vector<HandMember>& members) {
    Bytes a;
    for (const HandMember& m : members) {
        const Bytes h = HeaderBytes(m);
        a.insert(a.end(), h.begin(), h.end());
        a.insert(a.end(), m.data.begin(), m.data.end());
    }
    a.push_back(0);
    return a;
}

}  // namespace kagiroku::test
