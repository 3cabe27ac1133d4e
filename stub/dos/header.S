/* The MZ header of the stub image. The linker script works out the sizes: they
   cover the MS-DOS image alone, so nothing appended behind it is loaded. The
   header is 64 bytes, so that its last word can point Windows at the PE
   header that follows the MS-DOS image. */
    .section .header, "a"
    .ascii "MZ"
    .word _mz_last_page_bytes   /* bytes in the last 512-byte page, 0 = full */
    .word _mz_pages             /* 512-byte pages, header included */
    .word 0                     /* relocations */
    .word 4                     /* header size in 16-byte paragraphs */
    .word _mz_min_paragraphs    /* zeroed block and stack beyond the image */
    .word 0xFFFF                /* most memory wanted */
    .word 0                     /* SS, relative to the image */
    .word _stack_top            /* SP */
    .word 0                     /* checksum, unused */
    .word _start                /* IP */
    .word 0                     /* CS, relative to the image */
    .word 0x40                  /* relocation table offset: a new-style header */
    .word 0                     /* overlay number */
    .fill 0x3C - 0x1C, 1, 0     /* reserved words */
    .long _pe_header_offset     /* where the Windows program's header starts */

    .section .note.GNU-stack, "", @progbits
