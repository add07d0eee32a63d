/* A .COM image: one 64 KB segment, the PSP below 100h, code from 100h,
   BSS last so that objcopy leaves it out of the file. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.entry))
    KEEP(*(.text.entry.*))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __file_end = .;
  .bss : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /* Named, so that ld.lld, which counts them as orphans, links as GNU ld does. */
  .symtab 0 : { *(.symtab) }
  .strtab 0 : { *(.strtab) }
  .shstrtab 0 : { *(.shstrtab) }
  /DISCARD/ : {
    *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
    *(.got) *(.got.plt) *(.igot.plt) *(.iplt) *(.plt) *(.rel.*)
  }
}

/* DOS loads at most FF00h bytes of a .COM and silently drops the rest. */
ASSERT(__file_end <= 0xFF00, "QUORVEX.COM does not fit in one segment")
/* The heap and at least 8 KB of stack live above BSS. */
ASSERT(__bss_end <= 0xE000, "BSS leaves too little room for the stack")
