// Names parameterised cases by their `name` member, so that every case reads
// in the test list and can be run alone:
//   INSTANTIATE_TEST_SUITE_P(Shapes, TreeWalk, testing::ValuesIn(kCases), kit::CaseName());
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kit {

struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace kit
