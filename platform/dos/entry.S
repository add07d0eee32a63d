# Start-up code of QUORVEX.COM. DOS enters at 100h with CS=DS=ES=SS=PSP.
        .code16
        .section .text.entry, "ax"
        .globl _start
_start:
        cld
        movzwl %sp, %esp            # nothing on real DOS promises the top half
        xorl %ebp, %ebp

        # Memory after the image may hold an earlier program's bytes.
        movw $__bss_start, %di
        movw $__bss_end, %cx
        subw %di, %cx
        xorb %al, %al
        rep stosb

        # Global constructors.
        movw $__init_array_start, %si
1:      cmpw $__init_array_end, %si
        jae 2f
        calll *(%si)                # SI is callee-saved
        addw $4, %si
        jmp 1b

        # ProgramMain() never returns; if it ever did, end with exit code 255.
2:      calll _Z11ProgramMainv
        movw $0x4cff, %ax
        int $0x21

        .section .note.GNU-stack, "", @progbits
