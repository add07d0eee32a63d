// The Linux program loads as a C program does: its own code uses no
// exceptions, RTTI or C++ library, so the dynamic loader has the C library
// alone to find, map and resolve before the program begins.
#include <gtest/gtest.h>

#include "tests/packaging/needed_libraries.h"

namespace {

TEST(ProgramLibraries, TheCLibraryAlone) {
  if (QUORVEX_SANITIZED) GTEST_SKIP() << "the sanitizers' run-time brings the C++ library";
  EXPECT_EQ(packaging::NeededLibraries(QUORVEX_BINARY), std::set<std::string>{"libc.so.6"});
}

}  // namespace
