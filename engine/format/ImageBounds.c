/* The image's size by a walk of its section table, and the container's end
   judged from the file's last bytes. */
#include "engine/format/ImageBounds.h"

#include "engine/format/ContainerLayout.h"

enum {
    kMzNewHeader = 0x3C,  /* u32: where the PE header starts */
    kPeSections = 6,      /* u16 in the PE header: the number of sections */
    kPeOptionalSize = 20, /* u16: the size of the optional header */
    kPeFileHeader = 24,   /* "PE\0\0" and the file header */
    kSectionSize = 40,
    kSectionRawSize = 16, /* u32 in a section's entry: SizeOfRawData */
    kSectionRawAt = 20,   /* u32: PointerToRawData */
    kMaxSections = 96,
    /* The smallest container between the image and its trailer (format 1:
       header, a one-byte name, a one-byte body, PasswordLength). */
    kSmallestContainer = 21
};

static uint32_t Le16(const unsigned char* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8); }

static uint32_t Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

uint32_t kr_image_size(KrImageRead read, void* context) {
    unsigned char bytes[kSectionSize];
    if (!read(context, 0, bytes, 2) || bytes[0] != 'M' || bytes[1] != 'Z') return 0;
    if (!read(context, kMzNewHeader, bytes, 4)) return 0;
    uint32_t pe = Le32(bytes);
    if (pe < kMzNewHeader + 4 || pe > KR_IMAGE_MAX - kPeFileHeader) return 0;
    if (!read(context, pe, bytes, kPeFileHeader)) return 0;
    if (bytes[0] != 'P' || bytes[1] != 'E' || bytes[2] != 0 || bytes[3] != 0) return 0;
    uint32_t sections = Le16(bytes + kPeSections);
    uint32_t table = pe + kPeFileHeader + Le16(bytes + kPeOptionalSize);
    if (sections == 0 || sections > kMaxSections || table + sections * kSectionSize > KR_IMAGE_MAX) return 0;
    /* The headers end where the table does; the raw data lies behind them. */
    uint32_t end = table + sections * kSectionSize;
    for (uint32_t i = 0; i < sections; ++i) {
        if (!read(context, table + i * kSectionSize, bytes, kSectionSize)) return 0;
        uint32_t size = Le32(bytes + kSectionRawSize), at = Le32(bytes + kSectionRawAt);
        if (size == 0) continue; /* no raw data: only memory */
        if (at > KR_IMAGE_MAX || size > KR_IMAGE_MAX - at) return 0;
        if (at + size > end) end = at + size;
    }
    return end;
}

int kr_container_end(uint32_t image, uint64_t size, const unsigned char* tail, uint32_t n, uint64_t* at,
                     uint64_t* count) {
    *count = 0;
    *at = size;
    if (size < (uint64_t)image + 2 || n < 2) return KR_END_CUT;
    const unsigned char* last = tail + n - 2;
    uint32_t trailer = Le16(last);
    if (trailer == image) return KR_END_IN_PLACE;
    /* Appended bytes push the trailer back: the nearest earlier place that
       holds it, with room for a container before it. */
    uint64_t start = size - n;
    for (uint32_t p = n - 2; p-- > 0;) {
        if (start + p < (uint64_t)image + kSmallestContainer) break;
        if (Le16(tail + p) == image) {
            *at = start + p + 2;
            *count = size - *at;
            return KR_END_APPENDED;
        }
    }
    /* One of its two bytes as it should be: the other one changed. A cut
       leaves other bytes there, which match in place only by chance; a low
       byte of 0 (every image whose sections are aligned to 512 bytes has it)
       is too common in data to tell anything, so a changed high byte then
       reads as a cut. */
    if (last[1] == (image >> 8)) {
        *at = size - 2;
        return KR_END_CHANGED;
    }
    if ((image & 0xFF) != 0 && last[0] == (image & 0xFF)) {
        *at = size - 1;
        return KR_END_CHANGED;
    }
    return KR_END_CUT;
}

/* Nonzero when the 8 bytes are either format's magic. */
static int IsMagic(const unsigned char* bytes) {
    static const char* const kMagics[] = {KR1_MAGIC, KR2_MAGIC};
    for (uint32_t m = 0; m < 2; ++m) {
        uint32_t i = 0;
        while (i < 8 && bytes[i] == (unsigned char)kMagics[m][i])
            ++i;
        if (i == 8) return 1;
    }
    return 0;
}

int kr_executable_end(KrImageRead read, void* context, uint64_t size, uint32_t* image, uint64_t* at, uint64_t* count) {
    unsigned char magic[8], tail[KR_END_SCAN];
    *at = 0;
    *count = 0;
    *image = kr_image_size(read, context);
    if (*image == 0) return KR_END_UNKNOWN;
    if (size < (uint64_t)*image + kSmallestContainer) {
        *at = size;
        return KR_END_CUT;
    }
    uint32_t n = size - *image < KR_END_SCAN ? (uint32_t)(size - *image) : KR_END_SCAN;
    if (!read(context, *image, magic, sizeof magic) || !read(context, size - n, tail, n)) return KR_END_UNKNOWN;
    if (IsMagic(magic)) return kr_container_end(*image, size, tail, n, at, count);
    if (Le16(tail + n - 2) != *image) return KR_END_UNKNOWN;
    /* The trailer names the image's end, where the magic is not. */
    uint32_t i = 0;
    while (magic[i] == (unsigned char)KR1_MAGIC[i] || magic[i] == (unsigned char)KR2_MAGIC[i])
        ++i;
    *at = *image + i;
    return KR_END_CHANGED;
}
