# Fails when any C or C++ source of the project is not as clang-format (with
# the project's .clang-format) would write it, and names the files.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/bbsdata/*.[ch] ${SOURCE_DIR}/bbsdata/*.cpp ${SOURCE_DIR}/report/*.[ch] ${SOURCE_DIR}/report/*.cpp
     ${SOURCE_DIR}/platform/*.[ch] ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/tests/*.[ch] ${SOURCE_DIR}/tests/*.cpp
     ${SOURCE_DIR}/tools/*.[ch] ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/bench/*.[ch] ${SOURCE_DIR}/bench/*.cpp)
list(SORT sources)
set(unformatted)
foreach(source IN LISTS sources)
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${source}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    list(APPEND unformatted ${source})
  endif()
endforeach()
if(unformatted)
  list(JOIN unformatted "\n  " names)
  message(FATAL_ERROR "not formatted (run clang-format -i on them):\n  ${names}")
endif()
