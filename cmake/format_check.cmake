# Fails when any C or C++ source of the project is not as clang-format (with
# the project's .clang-format) would write it, and names the files.
set(patterns)
foreach(directory IN ITEMS bbsdata report platform tests tools bench)
  list(APPEND patterns ${SOURCE_DIR}/${directory}/*.[ch] ${SOURCE_DIR}/${directory}/*.cpp)
endforeach()
# The 16-bit build's own standard headers have no extension.
list(APPEND patterns ${SOURCE_DIR}/platform/dos/include/c*)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${patterns})
list(SORT sources)
# One clang-format over all of them; each departure is a line "path:line:col: error: ...".
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE diagnostics)
if(failed)
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error:" places "${diagnostics}")
  set(unformatted)
  foreach(place IN LISTS places)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${place}")
    list(APPEND unformatted ${file})
  endforeach()
  list(REMOVE_DUPLICATES unformatted)
  if(NOT unformatted)
    set(unformatted "(clang-format named none: ${diagnostics})")
  endif()
  list(JOIN unformatted "\n  " names)
  message(FATAL_ERROR "not formatted (run clang-format -i on them):\n  ${names}")
endif()
