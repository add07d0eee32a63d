# Compiles every core source and header (and the service contract's cases)
# with the flags of the DOS build (DOS_FLAGS, from cmake/dos_toolchain.cmake),
# warnings as errors. Those flags let a file see no hosted header, so one
# that includes any fails here. SOURCES, when given, names the files to
# compile in place of the core's (the check's own test gives it).
if(NOT SOURCES)
  file(GLOB SOURCES ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/services/*.h
                    ${SOURCE_DIR}/platform/services/contract/*.cpp ${SOURCE_DIR}/platform/services/contract/*.h
                    ${SOURCE_DIR}/report/*.cpp ${SOURCE_DIR}/report/*.h
                    ${SOURCE_DIR}/bbsdata/*.cpp ${SOURCE_DIR}/bbsdata/*.h)
  list(FILTER SOURCES EXCLUDE REGEX "_test\\.cpp$")
endif()

set(failed 0)
foreach(source IN LISTS SOURCES)
  # A header is compiled on its own, so that it is checked even where no core source includes it.
  if(source MATCHES "\\.h$")
    set(compile -x c++ -fsyntax-only -include ${source} /dev/null)
  else()
    set(compile -c ${source} -o /dev/null)
  endif()
  execute_process(
    COMMAND ${CXX} ${DOS_FLAGS} -Werror -I${SOURCE_DIR} ${compile}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${source}: does not build for 16-bit DOS:\n${err}")
    set(failed 1)
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "the core is not freestanding")
endif()
