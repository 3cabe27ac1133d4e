/* Path and name rules of the stub: the directory part of its own path, and
   which stored names may be restored beside it. */
#include "engine/format/StoredName.h"
#include "stub/Stub.h"

int IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

int IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

static int IsOneOf(unsigned char b, const char* set) {
    for (; *set; ++set)
        if ((unsigned char)*set == b) return 1;
    return 0;
}

uint32_t DirPartLength(const char* path, const char* separators, int shiftJis) {
    uint32_t part = 0;
    uint32_t i = 0;
    while (path[i]) {
        unsigned char b = (unsigned char)path[i];
        if (shiftJis && IsLeadByte(b)) {
            /* The byte after a lead byte is never a separator. */
            if (!path[i + 1]) break;
            i += 2;
            continue;
        }
        ++i;
        if (IsOneOf(b, separators)) part = i;
    }
    return part;
}

uint32_t ExtractDir(const char* path, char* dir) {
    uint32_t n = DirPartLength(path, PlatformSeparators, PlatformShiftJisPaths);
    uint32_t kept = n > STUB_PATH_ROOM - 1 ? STUB_PATH_ROOM - 1 : n;
    for (uint32_t i = 0; i < kept; ++i)
        dir[i] = path[i];
    dir[kept] = 0;
    return n;
}

int StoredNameIsSafe(const unsigned char* name, uint32_t n) {
    return kr_stored_name_status_cp932(name, n, KR1_MAX_NAME) == KR_NAME_OK;
}
