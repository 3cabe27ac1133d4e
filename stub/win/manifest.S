/* The Windows program's one resource: its manifest, which asks to run with
   the rights of whoever starts it, so that Windows never takes a container
   named like an installer ("setup", "update", ...) for one and asks to
   elevate it. The resource tree: type 24 (manifest), name 1, one language. */
    .set image_base, 0x400000

    .section .rsrc, "dr"
    .p2align 2
    .globl _pe_resources, _pe_resources_end
_pe_resources:
    .long 0, 0, 0
    .word 0, 1                              /* named and numbered entries */
    .long 24, 0x80000000 | (types - _pe_resources)
types:
    .long 0, 0, 0
    .word 0, 1
    .long 1, 0x80000000 | (languages - _pe_resources)
languages:
    .long 0, 0, 0
    .word 0, 1
    .long 0x0409, data_entry - _pe_resources
data_entry:
    .long manifest - image_base, manifest_end - manifest, 0, 0
manifest:
    .ascii "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    .ascii "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    .ascii "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>\r\n"
    .ascii "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>\r\n"
    .ascii "</requestedPrivileges></security></trustInfo>\r\n"
    .ascii "</assembly>\r\n"
manifest_end:
    .p2align 2
_pe_resources_end:
