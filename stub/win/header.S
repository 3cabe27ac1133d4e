/* The front of the dual stub image: the whole MS-DOS program, then the PE
   header of the Windows program and its two section entries. The MS-DOS
   header already points at the PE header (its word at 0x3C); the linker
   script works out every size and address. */
    .section .dos, "dr"
    .incbin "kagistub-dos.exe"

    .section .pe, "dr"
    .p2align 3
    .ascii "PE\0\0"
    /* File header */
    .word 0x014C                /* machine: i386 */
    .word 2                     /* sections */
    .long 0                     /* time stamp: none, so every build is the same */
    .long 0, 0                  /* no symbol table */
    .word optional_end - optional_start
    .word 0x032F                /* executable, 32-bit, fixed base, nothing to debug, large
                                   addresses (scrypt at N = 2^20 takes 1 GiB in one piece) */
optional_start:
    .word 0x010B                /* PE32 */
    .byte 2, 40                 /* linker version */
    .long _pe_text_raw_size     /* code */
    .long _pe_data_raw_size     /* initialised data */
    .long 0                     /* uninitialised data: kept in the data section */
    .long _pe_entry_rva
    .long _pe_text_rva
    .long _pe_data_rva
    .long _pe_image_base
    .long _pe_section_align
    .long _pe_file_align
    .word 4, 0                  /* operating system version */
    .word 0, 0                  /* image version */
    .word 4, 0                  /* subsystem version */
    .long 0
    .long _pe_image_size
    .long _pe_headers_size
    .long 0                     /* checksum */
    .word 3                     /* subsystem: console */
    .word 0x8100                /* no-execute data, terminal-server aware */
    .long 0x100000, 0x1000      /* stack reserve and commit */
    .long 0x100000, 0x1000      /* heap reserve and commit */
    .long 0                     /* loader flags */
    .long 16                    /* data directories */
    .long 0, 0                              /* exports */
    .long _pe_import_rva, _pe_import_size   /* imports */
    .long _pe_resources_rva, _pe_resources_size
    .fill 9, 8, 0               /* exceptions to load configuration */
    .long _pe_iat_rva, _pe_iat_size         /* import address table */
    .fill 3, 8, 0
optional_end:

    /* Section table */
    .ascii ".text\0\0\0"
    .long _pe_text_size, _pe_text_rva, _pe_text_raw_size, _pe_text_file
    .long 0, 0, 0
    .long 0x60000020            /* code, executable, readable */
    .ascii ".data\0\0\0"
    .long _pe_data_size, _pe_data_rva, _pe_data_raw_size, _pe_data_file
    .long 0, 0, 0
    .long 0xC0000040            /* initialised data, readable, writable */
