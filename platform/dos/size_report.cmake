# The size of QUORVEX.COM against its budget, with the size of each section
# when the ELF image and the size tool are given. Over budget it fails, unless
# REPORT_ONLY is set (the build prints; the test decides).
file(SIZE ${COM} bytes)
message(STATUS "QUORVEX.COM: ${bytes} bytes of a ${BUDGET}-byte budget")
if(ELF AND SIZE)
  execute_process(COMMAND ${SIZE} -A ${ELF} OUTPUT_VARIABLE sections)
  string(REGEX MATCHALL "\n\\.[a-z_]+ +[0-9]+" parts "${sections}")
  foreach(part IN LISTS parts)
    string(STRIP "${part}" part)
    string(REGEX REPLACE " +" ": " part "${part}")
    message(STATUS "  ${part} bytes")
  endforeach()
endif()
if(bytes GREATER BUDGET AND NOT REPORT_ONLY)
  math(EXPR over "${bytes} - ${BUDGET}")
  message(FATAL_ERROR "QUORVEX.COM is ${over} bytes over its budget")
endif()
