# Read by ctest in build-windows: one test for each test of
# quorvex_windows_tests, which the Linux build makes (tests/windows/), run
# with the Windows build and the Wine prefix of this run. DRIVER,
# ENVIRONMENT (a list) and WINDOWS_LABEL are set before this is included.
if(NOT EXISTS "${DRIVER}")
  add_test(windows_linux_side_missing ${CMAKE_COMMAND} -E echo
           "${DRIVER} is missing: build the default preset first (cmake --workflow --preset default)")
  set_tests_properties(windows_linux_side_missing PROPERTIES WILL_FAIL TRUE LABELS windows)
  return()
endif()
execute_process(COMMAND "${DRIVER}" --gtest_list_tests OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DRIVER} cannot list its tests")
endif()
string(REPLACE "\n" ";" listed "${listed}")
set(suite "")
foreach(line IN LISTS listed)
  if(line MATCHES "^([^ #][^ ]*)")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)")
    set(name "${suite}${CMAKE_MATCH_1}")
    add_test("${name}" "${DRIVER}" "--gtest_filter=${name}")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENVIRONMENT}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:"
                                              FIXTURES_REQUIRED wine_prefix LABELS windows TIMEOUT 300)
  endif()
endforeach()
