/* The container formats' fields, offsets, sizes and limits, named once for the
 * writer, the readers and the stub (plain C, integer constants and strings
 * only, so that the freestanding stub includes it too).
 * docs/FORMAT.md is the prose of the same rules. */
#ifndef KAGIROKU_ENGINE_CONTAINER_LAYOUT_H
#define KAGIROKU_ENGINE_CONTAINER_LAYOUT_H

/* ---- Format 1 ----------------------------------------------------------
 * [Stub] Magic FormatByte KeyCheck NameLength Name Body PasswordLength [StubSize]
 * Offsets count from Magic, which follows the stub when there is one. */
enum {
    KR1_MAGIC_SIZE = 8, /* "KagiRoku" */
    KR1_FORMAT_BYTE_OFFSET = 8,
    KR1_FORMAT_BYTE = 0x0A,
    KR1_KEYCHECK_OFFSET = 9, /* the magic, enciphered as one block */
    KR1_KEYCHECK_SIZE = 8,
    KR1_NAME_LENGTH_OFFSET = 17,
    KR1_NAME_OFFSET = 18, /* also the header's size without Name */
    KR1_MAX_NAME = 255,
    KR1_MAX_PASSWORD = 255,   /* PasswordLength is one byte */
    KR1_TRAILER_SIZE = 1,     /* PasswordLength */
    KR1_STUB_SIZE_SIZE = 2,   /* StubSize, u16 little-endian */
    KR1_EXE_TRAILER_SIZE = 3, /* PasswordLength and StubSize */
    KR1_MAX_STUB = 0xFFFF,
    KR1_FIXED_SIZE = 19,     /* header without Name, plus PasswordLength */
    KR1_EXE_FIXED_SIZE = 21, /* the same plus StubSize */
    KR1_BLOCK_SIZE = 10240   /* the body's cipher blocks */
};
#define KR1_MAGIC "KagiRoku"
/* A whole container, stub included, is at most this many bytes: its readers
 * seek with signed 32-bit positions. */
#define KR1_MAX_SIZE 0x7FFFFFFFL

/* ---- Format 2 ----------------------------------------------------------
 * [Stub] Magic Version Flags LogN R P Salt NoncePrefix NameBlockSize
 *        Commitment HeaderCheck NameBlock Chunk... [StubSize]
 * All multi-byte integers are little-endian except the nonce's counter. */
enum {
    KR2_MAGIC_SIZE = 8, /* "KAGIROKU" */
    KR2_VERSION = 2,
    KR2_VERSION_OFFSET = 8,
    KR2_FLAGS_OFFSET = 9, /* no flag is defined; a reader refuses any */
    KR2_LOGN_OFFSET = 10,
    KR2_R_OFFSET = 11,
    KR2_P_OFFSET = 12,
    KR2_SALT_OFFSET = 13,
    KR2_SALT_SIZE = 16,
    KR2_NONCE_PREFIX_OFFSET = 29,
    KR2_NONCE_PREFIX_SIZE = 7,
    KR2_NAME_BLOCK_SIZE_OFFSET = 36, /* u16: sealed size of the name block */
    KR2_COMMITMENT_OFFSET = 38,      /* the second half of scrypt's output */
    KR2_COMMITMENT_SIZE = 32,
    KR2_HEADER_CHECK_OFFSET = 70, /* u32: CRC-32 of the header's bytes before it */
    KR2_HEADER_CHECK_SIZE = 4,
    KR2_CLEAR_HEADER_SIZE = 74, /* also the name block's associated data */

    /* scrypt's output: the AES key, then the commitment. */
    KR2_KEY_SIZE = 32, /* AES-256 */
    KR2_DERIVED_SIZE = 64,
    KR2_NONCE_SIZE = 12,
    KR2_TAG_SIZE = 16,
    /* Nonce = NoncePrefix(7) || counter (u32, big-endian) || kind (1). */
    KR2_NONCE_CHUNK = 0x00,
    KR2_NONCE_LAST_CHUNK = 0x01,
    KR2_NONCE_NAME_BLOCK = 0x02,

    /* The name block's plaintext: NameLength (u16) || Name || zero bytes up
     * to a multiple of KR2_NAME_PAD. */
    KR2_NAME_PAD = 64,
    KR2_MAX_NAME = 1024,
    KR2_MIN_NAME_PLAIN = 64,
    KR2_MAX_NAME_PLAIN = 1088, /* 2 + 1024 rounded up to 64 */

    KR2_CHUNK_SIZE = 65536, /* plaintext bytes of every chunk but the last */
    KR2_SEALED_CHUNK_SIZE = 65536 + 16,

    /* scrypt: N = 2^LogN, r and p fixed in version 2. */
    KR2_LOGN_MIN = 10,
    KR2_LOGN_MAX = 20, /* 1 GiB of working memory */
    /* The programs write the largest cost that derives in about a second on
     * the reference machine: 2^19 (512 MiB) in a 64-bit program; a 32-bit
     * one keeps 2^18 (256 MiB, half a second), since after a long session
     * its address space may hold no 512 MiB in one piece. */
    KR2_LOGN_DEFAULT = sizeof(void*) >= 8 ? 19 : 18,
    KR2_LOGN_EXE_MAX = 19, /* 512 MiB: the most a self-decrypting program asks of a 32-bit Windows */
    KR2_LOGN_WARN = 16,    /* below: cheap enough to guess at, the programs warn */
    KR2_SCRYPT_R = 8,
    KR2_SCRYPT_P = 1,

    KR2_MAX_PASSWORD = 255, /* bytes of UTF-8, as format 1 counts its CP932 */
    KR2_STUB_SIZE_SIZE = 2  /* the executable variant's trailer */
};
#define KR2_MAGIC "KAGIROKU"

#endif
