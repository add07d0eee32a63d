# GoogleTest, needed only when the tests are built. A
# packager's build (-DBUILD_TESTING=OFF) makes the program, the tools and
# QUORVEX.COM without them.
if(NOT BUILD_TESTING)
  return()
endif()

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  message(FATAL_ERROR "GoogleTest is missing: apt-get install -y libgtest-dev "
                      "(or configure with -DBUILD_TESTING=OFF to build without the tests)")
endif()
if(NOT TARGET GTest::gmock)
  message(FATAL_ERROR "GoogleMock is missing: apt-get install -y libgmock-dev "
                      "(or configure with -DBUILD_TESTING=OFF to build without the tests)")
endif()
include(GoogleTest)
enable_testing()
