# Runs a Windows test program under Wine with a console of its own, as it
# has at a command prompt: Wine gives a process a console only when it
# starts on a terminal, so it starts on one that script(1) makes, with its
# output going to LOG. The log is printed and the program's exit code kept:
#   cmake -DWINE=wine64 -DPROGRAM=x.exe -DLOG=x.log -P console_run.cmake
execute_process(COMMAND script -qec "'${WINE}' '${PROGRAM}' >'${LOG}' 2>&1" /dev/null
                INPUT_FILE /dev/null OUTPUT_QUIET RESULT_VARIABLE failed)
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${LOG})
if(failed)
  message(FATAL_ERROR "${PROGRAM} ended with ${failed}")
endif()
