/* The Windows program's import table: the kernel32 functions it calls, each
   with the slot (__imp__Name@n) through which the compiled code calls it. */
    .set image_base, 0x400000

/* Every function once: its name and the bytes of its arguments. */
.macro kernel32 each
    \each CloseHandle, 4
    \each CreateFileW, 28
    \each DeleteFileW, 4
    \each ExitProcess, 4
    \each FlushFileBuffers, 4
    \each GetCommandLineW, 0
    \each GetConsoleMode, 8
    \each GetConsoleProcessList, 8
    \each GetFileAttributesW, 4
    \each GetFileInformationByHandle, 8
    \each GetFileSize, 8
    \each GetFileSizeEx, 8
    \each GetLastError, 0
    \each GetModuleFileNameW, 12
    \each GetProcAddress, 8
    \each GetStdHandle, 4
    \each GetSystemDirectoryW, 8
    \each GetUserDefaultUILanguage, 0
    \each LoadLibraryW, 4
    \each MoveFileExW, 12
    \each MultiByteToWideChar, 24
    \each ReadConsoleW, 20
    \each ReadFile, 20
    \each SetConsoleCtrlHandler, 8
    \each SetConsoleMode, 8
    \each SetFilePointer, 16
    \each SetFilePointerEx, 20
    \each Sleep, 4
    \each VirtualAlloc, 16
    \each VirtualFree, 12
    \each WideCharToMultiByte, 32
    \each WriteConsoleA, 20
    \each WriteConsoleW, 20
    \each WriteFile, 20
.endm

.macro lookup name, bytes
    .long hint_\name - image_base
.endm

.macro slot name, bytes
    .globl __imp__\name\()@\bytes
__imp__\name\()@\bytes:
    .long hint_\name - image_base
.endm

.macro hint name, bytes
    .p2align 1
hint_\name:
    .word 0
    .asciz "\name"
.endm

    .section .idata, "dw"
    .p2align 2
    .globl _pe_import_directory, _pe_import_directory_end, _pe_iat, _pe_iat_end
_pe_import_directory:
    .long lookup_table - image_base, 0, 0, dll_name - image_base, _pe_iat - image_base
    .long 0, 0, 0, 0, 0
_pe_import_directory_end:
lookup_table:
    kernel32 lookup
    .long 0
_pe_iat:
    kernel32 slot
    .long 0
_pe_iat_end:
    kernel32 hint
dll_name:
    .asciz "KERNEL32.dll"
