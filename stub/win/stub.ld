/* Layout of the dual stub image: the MS-DOS program and the PE headers, then
   the Windows program's code and data sections, aligned for the Windows
   loader. The build fails when the whole image reaches 64 KiB. */
OUTPUT_FORMAT("binary")

/* The fixed base: imports.S and manifest.S write their addresses against it too. */
_pe_image_base = 0x400000;
_pe_section_align = 0x1000;
_pe_file_align = 0x200;

SECTIONS
{
    .headers _pe_image_base : AT(0) {
        KEEP(*(.dos))
        . = ALIGN(8);
        _pe_header = .;
        KEEP(*(.pe))
        . = ALIGN(_pe_file_align);
    }
    .text ALIGN(_pe_image_base + SIZEOF(.headers), _pe_section_align)
        : AT(LOADADDR(.headers) + SIZEOF(.headers)) {
        *(.text .text.*)
        *(.rdata .rdata.* .rodata .rodata.*)
        _pe_text_end = .;
        . = ALIGN(_pe_file_align);
    }
    .data ALIGN(_pe_section_align) : AT(LOADADDR(.text) + SIZEOF(.text)) {
        *(.data .data.*)
        *(.idata)
        *(.rsrc)
        . = ALIGN(_pe_file_align);
    }
    .bss (NOLOAD) : {
        *(.bss .bss.* COMMON)
        _pe_data_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) *(.drectve) }
}

_pe_image_size = ALIGN(_pe_data_end, _pe_section_align) - _pe_image_base;
_pe_headers_size = SIZEOF(.headers);
_pe_entry_rva = _WinStubStart - _pe_image_base;
_pe_text_rva = ADDR(.text) - _pe_image_base;
_pe_text_size = _pe_text_end - ADDR(.text);
_pe_text_raw_size = SIZEOF(.text);
_pe_text_file = LOADADDR(.text);
_pe_data_rva = ADDR(.data) - _pe_image_base;
_pe_data_size = _pe_data_end - ADDR(.data);
_pe_data_raw_size = SIZEOF(.data);
_pe_data_file = LOADADDR(.data);
_pe_import_rva = _pe_import_directory - _pe_image_base;
_pe_import_size = _pe_import_directory_end - _pe_import_directory;
_pe_resources_rva = _pe_resources - _pe_image_base;
_pe_resources_size = _pe_resources_end - _pe_resources;
_pe_iat_rva = _pe_iat - _pe_image_base;
_pe_iat_size = _pe_iat_end - _pe_iat;
_pe_file_size = LOADADDR(.data) + SIZEOF(.data);

ASSERT(_pe_file_size < 65536, "the stub image must stay below 65536 bytes")
ASSERT(_pe_text_size > 0, "the Windows program has no code")
