/* Start-up of the MS-DOS stub: code, data and stack share one segment; the
   zeroed block is cleared here, then the C side takes over for good. */
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    movw %ds, %bx               /* DOS enters with DS = ES = the PSP */
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cli
    movw %ax, %ss
    movl $_stack_top, %esp      /* C code addresses the stack through ESP */
    sti
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw %bx, DosPspSegment
    xorl %ebp, %ebp
    calll DosMain               /* C functions use 32-bit return addresses */
1:  hlt
    jmp 1b

    .section .note.GNU-stack, "", @progbits
