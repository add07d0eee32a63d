# The 16-bit build's flags, for QUORVEX.COM (platform/dos/) and for the
# freestanding check of the core (cmake/freestanding_check.cmake), which
# compiles with exactly these: what builds there builds for DOS.

# Real mode on a 386, no hosted library, nothing that needs a run-time
# system (exceptions, RTTI, guarded statics, unwind tables), the smallest
# code, arguments in registers, and each function and datum in a section of
# its own so that the linker drops what nothing calls.
#
# No system directory is searched for headers, the compiler's own among
# them: the only standard headers are <cstdint> and <cstddef> of
# platform/dos/include, so an include of anything hosted, directly or
# through a header of the project's, does not compile.
set(QUORVEX_DOS_FLAGS
  -m16 -march=i386 -Os -std=c++20 -ffreestanding -nostdlib -fno-pic
  -nostdinc -isystem ${PROJECT_SOURCE_DIR}/platform/dos/include
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-threadsafe-statics
  -fomit-frame-pointer -mregparm=3 -mgeneral-regs-only
  -ffunction-sections -fdata-sections
  -Wall -Wextra -Wpedantic)

# GCC takes addresses below 4 KB, the BIOS data area's among them, for a null
# page and warns on every access; real mode has no such page.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUORVEX_DOS_FLAGS --param=min-pagesize=0)
endif()

# GNU ld since 2.39 warns that the one segment of a .COM is writable and
# executable, as it must be; older GNU ld and ld.lld know no such option.
set(QUORVEX_DOS_LINKER_FLAGS)
execute_process(COMMAND ${CMAKE_LINKER} --no-warn-rwx-segments --version
                RESULT_VARIABLE rwx_unknown OUTPUT_QUIET ERROR_QUIET)
if(NOT rwx_unknown)
  list(APPEND QUORVEX_DOS_LINKER_FLAGS --no-warn-rwx-segments)
endif()
