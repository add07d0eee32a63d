# Compiles every core source (and the service contract's cases) with the
# flags of the DOS build (DOS_FLAGS, from cmake/dos_toolchain.cmake), warnings
# as errors, and refuses any standard header beyond the three the core may use.
file(GLOB sources ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/services/*.h
                  ${SOURCE_DIR}/platform/services/contract/*.cpp ${SOURCE_DIR}/platform/services/contract/*.h
                  ${SOURCE_DIR}/report/*.cpp ${SOURCE_DIR}/report/*.h
                  ${SOURCE_DIR}/bbsdata/*.cpp ${SOURCE_DIR}/bbsdata/*.h)
list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")

set(failed 0)
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "<(cstdint|cstddef|type_traits)>")
      message(SEND_ERROR "${source}: hosted header: ${line}")
      set(failed 1)
    endif()
  endforeach()
  if(source MATCHES "\\.cpp$")
    execute_process(
      COMMAND ${CXX} ${DOS_FLAGS} -Werror -I${SOURCE_DIR} -c ${source} -o /dev/null
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(err MATCHES "stubs-32.h")
      message(FATAL_ERROR "the 16-bit C++ headers are missing: apt-get install -y g++-multilib")
    endif()
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${source}: does not build for 16-bit DOS:\n${err}")
      set(failed 1)
    endif()
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "the core is not freestanding")
endif()
