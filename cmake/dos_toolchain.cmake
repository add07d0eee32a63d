# The flags of the 16-bit build that depend on the compiler and the linker in
# use (g++ with GNU ld, or clang++ with ld.lld).

# GCC takes addresses below 4 KB, the BIOS data area's among them, for a null
# page and warns on every access; real mode has no such page.
set(QUORVEX_DOS_COMPILER_FLAGS)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUORVEX_DOS_COMPILER_FLAGS --param=min-pagesize=0)
endif()

# GNU ld since 2.39 warns that the one segment of a .COM is writable and
# executable, as it must be; older GNU ld and ld.lld know no such option.
set(QUORVEX_DOS_LINKER_FLAGS)
execute_process(COMMAND ${CMAKE_LINKER} --no-warn-rwx-segments --version
                RESULT_VARIABLE rwx_unknown OUTPUT_QUIET ERROR_QUIET)
if(NOT rwx_unknown)
  list(APPEND QUORVEX_DOS_LINKER_FLAGS --no-warn-rwx-segments)
endif()
