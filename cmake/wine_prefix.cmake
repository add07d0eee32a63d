# The Wine prefix that a run of the Windows tests shares, in the build tree:
#   cmake -DPREFIX=DIR -DWINE=wine64 -DWINESERVER=wineserver -DACTION=make|end -P wine_prefix.cmake
# make: a fresh prefix, made once before the tests (about 5 s), and its Wine
# server started for them; end: the server stopped once they are done. Both
# run headless, as root too: WINEDEBUG=-all, no DISPLAY. What Wine says goes
# to files, never to pipes, which the server would hold open for as long as
# it runs.
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEDEBUG} -all)
unset(ENV{DISPLAY})
if(ACTION STREQUAL "make")
  # A server that an interrupted run left on the old prefix goes with it.
  if(EXISTS ${PREFIX})
    execute_process(COMMAND ${WINESERVER} -k OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  endif()
  file(REMOVE_RECURSE ${PREFIX})
  file(MAKE_DIRECTORY ${PREFIX})
  # Kept between the tests' runs, a minute at most once the last has ended.
  execute_process(COMMAND ${WINESERVER} -p60 OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  # wineboot answers 1 for the 32-bit half that a 64-bit Wine has not got;
  # the prefix is made when its system directory is there.
  execute_process(COMMAND ${WINE} wineboot --init OUTPUT_FILE ${PREFIX}.log ERROR_FILE ${PREFIX}.log)
  if(NOT EXISTS ${PREFIX}/drive_c/windows/system32/kernel32.dll)
    file(READ ${PREFIX}.log said)
    message(FATAL_ERROR "wineboot could not make ${PREFIX}: ${said}")
  endif()
elseif(ACTION STREQUAL "end")
  execute_process(COMMAND ${WINESERVER} -k OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
else()
  message(FATAL_ERROR "ACTION must be make or end")
endif()
