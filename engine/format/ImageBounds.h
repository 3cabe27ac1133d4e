/* Where the self-decrypting program's image ends, read from its own headers,
   and what the file's last bytes then say about the container behind it: in
   place, cut short, bytes appended, or the trailer changed. Freestanding C:
   no C library call, so the stub carries the same source. */
#ifndef KAGIROKU_ENGINE_IMAGEBOUNDS_H
#define KAGIROKU_ENGINE_IMAGEBOUNDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    /* The image's size is a StubSize: below 65536. */
    KR_IMAGE_MAX = 0xFFFF,
    /* Bytes at the file's end searched for a trailer that appended bytes
       pushed back; more appended bytes read as a cut. */
    KR_END_SCAN = 512
};

/* The StubSize that closes an executable container of either format: the
   stub image's size, its two bytes little-endian at the file's end. */
static inline uint32_t kr_stub_size(const unsigned char* trailer) {
    return (uint32_t)trailer[0] | ((uint32_t)trailer[1] << 8);
}

/* Reads n bytes at offset into bytes; nonzero when all n arrived. */
typedef int (*KrImageRead)(void* context, uint64_t offset, unsigned char* bytes, uint32_t n);

/* The image's size by its own headers: the end of the last section's raw
   data in the PE section table that the MZ header leads to (neither the MZ
   page count nor SizeOfImage gives it). 0 when the image holds no such
   headers (an MS-DOS program alone) or they reach beyond KR_IMAGE_MAX. */
uint32_t kr_image_size(KrImageRead read, void* context);

/* What the end of a file of `size` bytes says about a container behind an
   image of `image` bytes, whose trailer (StubSize, u16 LE) should be the
   file's last two bytes and hold `image`. */
enum KrEndKind {
    KR_END_UNKNOWN = -1, /* kr_executable_end: go by the trailer (see there) */
    KR_END_IN_PLACE = 0, /* the trailer is the last two bytes and holds image */
    KR_END_CUT = 1,      /* no trailer: the data ends at `at` (the file's size) */
    KR_END_APPENDED = 2, /* the trailer stands before `count` bytes that start at `at` */
    KR_END_CHANGED = 3   /* the trailer is in place with the byte at `at` changed (its high byte: only when
                            the image's size has a low byte other than 0; else that reads as a cut) */
};
/* tail holds the file's last n bytes, n = the smaller of KR_END_SCAN and
   size - image; the kind, with *at and *count as above. */
int kr_container_end(uint32_t image, uint64_t size, const unsigned char* tail, uint32_t n, uint64_t* at,
                     uint64_t* count);

/* The whole judgment on an executable container's file of `size` bytes: the
   image's size by its headers (*image, 0 when they give none) and, when
   either format's magic stands there, kr_container_end's answer. When the
   magic is not there but the trailer is in place and names the image's
   end, the magic itself changed: KR_END_CHANGED at its first differing
   byte. When nothing of a container is left behind the image (size below
   image + the smallest container): KR_END_CUT at size. KR_END_UNKNOWN when
   the headers give no size or the file shows no container at their end: a
   stub of another make, found through its trailer alone. */
int kr_executable_end(KrImageRead read, void* context, uint64_t size, uint32_t* image, uint64_t* at, uint64_t* count);

#ifdef __cplusplus
}
#endif

#endif
