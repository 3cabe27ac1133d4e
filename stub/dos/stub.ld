/* Layout of the MS-DOS stub image: the 64-byte MZ header, then code and data
   at offset 0 of one segment, then the zeroed block and the stack, which take
   no room in the file. The build fails when the image reaches 64 KiB. */
OUTPUT_FORMAT("binary")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x4000;

SECTIONS
{
    /* The header's address is never used; only its place in the file counts. */
    .header 0x100000 : AT(0) { KEEP(*(.header)) }
    .text 0 : AT(SIZEOF(.header)) {
        *(.text.start)
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    _image_end = ABSOLUTE(.);
    .bss (NOLOAD) : {
        __bss_start = ABSOLUTE(.);
        *(.bss .bss.* COMMON)
        __bss_end = ABSOLUTE(.);
    }
    _stack_top = ALIGN(ABSOLUTE(.), 16) + STACK_SIZE;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.group) }
}

_image_size = SIZEOF(.header) + _image_end;
_mz_last_page_bytes = _image_size % 512;
_mz_pages = (_image_size + 511) / 512;
_mz_min_paragraphs = (_stack_top - _image_end + 15) / 16;
/* The Windows program's PE header follows the image at the next 8 bytes. */
_pe_header_offset = (_image_size + 7) & ~7;

ASSERT(SIZEOF(.header) == 64, "the MZ header must be 64 bytes")
ASSERT(_image_size < 65536, "the stub image must stay below 65536 bytes")
ASSERT(_stack_top <= 0xFFF0, "code, data and stack must fit one 64 KiB segment")
