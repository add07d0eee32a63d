# The test of the freestanding check: a copy of a core source passes it, and
# the same copy fails it once it includes HEADER, a hosted header or one of
# the project's that includes hosted ones. The copy is made in WORK_DIR.
set(copy ${WORK_DIR}/tree_walk.cpp)
file(READ ${SOURCE_DIR}/report/tree_walk.cpp original)

function(run_check out_rc out_text)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DCXX=${CXX} "-DDOS_FLAGS=${DOS_FLAGS}" -DSOURCES=${copy}
            -P ${SOURCE_DIR}/cmake/freestanding_check.cmake
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

file(WRITE ${copy} "${original}")
run_check(rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the copy of report/tree_walk.cpp fails the check as it is:\n${text}")
endif()

file(WRITE ${copy} "#include <${HEADER}>\n${original}")
run_check(rc text)
if(rc EQUAL 0)
  message(FATAL_ERROR "report/tree_walk.cpp passes the check with #include <${HEADER}>")
endif()
# CMake wraps the check's messages at any space.
string(REGEX REPLACE "[ \t\r\n]+" " " words "${text}")
if(NOT words MATCHES "does not build for 16-bit DOS" OR NOT words MATCHES "No such file|file not found")
  message(FATAL_ERROR "with #include <${HEADER}> the check fails for another reason:\n${text}")
endif()
