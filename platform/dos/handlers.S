# Interrupt handlers. They run with any DS, so they reach their variables
# through CS, which is the program's one segment.
        .code16
        .text

# INT 24h: DOS met a critical error. Answer Fail (AL=3), so that the call
# returns an error to the program and no Abort, Retry, Fail question appears;
# the critical-error code (low byte of DI) is kept for the program.
        .globl CriticalErrorHandler
CriticalErrorHandler:
        movw %di, %cs:criticalErrorCode
        movb $1, %cs:criticalErrorSeen
        movb $3, %al
        iret

# INT 1Bh (BIOS Ctrl-Break) and INT 23h (DOS Ctrl-C): note the break for
# the next console line and let the interrupted work go on.
        .globl BreakHandler
BreakHandler:
        movb $1, %cs:breakPending
        iret

        .bss
        .globl criticalErrorCode, criticalErrorSeen, breakPending
criticalErrorCode:  .word 0
criticalErrorSeen:  .byte 0
breakPending:       .byte 0

        .section .note.GNU-stack, "", @progbits
