/* The MZ header of the stub image. The linker script works out the sizes: they
   cover the image alone, so nothing appended behind it is loaded. */
    .section .header, "a"
    .ascii "MZ"
    .word _mz_last_page_bytes   /* bytes in the last 512-byte page, 0 = full */
    .word _mz_pages             /* 512-byte pages, header included */
    .word 0                     /* relocations */
    .word 2                     /* header size in 16-byte paragraphs */
    .word _mz_min_paragraphs    /* zeroed block and stack beyond the image */
    .word 0xFFFF                /* most memory wanted */
    .word 0                     /* SS, relative to the image */
    .word _stack_top            /* SP */
    .word 0                     /* checksum, unused */
    .word _start                /* IP */
    .word 0                     /* CS, relative to the image */
    .word 0x1C                  /* relocation table offset */
    .word 0                     /* overlay number */
    .fill 4, 1, 0               /* pads the header to 32 bytes */

    .section .note.GNU-stack, "", @progbits
