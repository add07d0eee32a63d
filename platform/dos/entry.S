# Start-up code of QUORVEX.COM. DOS enters at 100h with CS=DS=ES=SS=PSP.
        .code16
        .section .text.entry, "ax"
        .globl _start
_start:
        cld
        # DOS may start a .COM with SP at FFFEh (DOSBox always does) even in a
        # block smaller than the 64 KB segment, where the stack, BSS and heap
        # would lie in memory that other programs own. PSP:0002 is the segment
        # just past the block.
        movw %ds:2, %ax
        movw %ds, %bx
        subw %bx, %ax
        cmpw $0x1000, %ax
        jb small_block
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

        # Run-time error 203, without touching memory beyond the block. The
        # stack moves to the block's top: DOS loads a .COM only into a block
        # that holds its image, and the two interrupts below are all that use
        # the stack. The line lies in the image. Nothing has been hooked yet,
        # so DOS's own exit is all the ending needed.
small_block:
        shlw $4, %ax
        movw %ax, %sp
        movw $0x4000, %ax
        movw $1, %bx
        movw $33, %cx
        movw $smallBlockLine, %dx
        int $0x21
        movw $0x4ccb, %ax
        int $0x21

        .section .note.GNU-stack, "", @progbits
