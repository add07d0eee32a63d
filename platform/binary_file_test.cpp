#include "platform/binary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services/errors.h"
#include "platform/text_file.h"
#include "tests/kit/case_name.h"
#include "tests/kit/sim_fixture.h"

namespace {

using sim::Call;

Text TextOf(const std::string& s) {
  Text text;
  TextClear(text);
  TextAppend(text, s.c_str());
  return text;
}

const std::string kDirectory = "C:\\" + std::string(64, 'D') + "\\";

struct NameCase {
  const char* name;
  size_t length;
  uint16_t code;
};

const NameCase kNames[] = {{.name = "Of79CharactersIsKept", .length = 79, .code = 0},
                           {.name = "Of80CharactersIsRefused", .length = 80, .code = DosPathNotFound}};

class FileNameTest : public kit::SimTest, public testing::WithParamInterface<NameCase> {};

// A name is kept whole or refused: a name cut to fit would be another file's.
TEST_P(FileNameTest, NamesBeyond79CharactersAreRefusedWithoutReachingDos) {
  const NameCase& c = GetParam();
  const std::string name = kDirectory + std::string(c.length - kDirectory.size(), 'F');
  machine().AddDirectory(kDirectory);
  machine().AddFile(name, {1, 2, 3});
  BinaryFile file;
  FileAssign(file, TextOf(name));
  EXPECT_EQ(FileOpenExisting(file), c.code);
  EXPECT_EQ(machine().Calls(Call::Open).size(), c.code == 0 ? 1u : 0u);
  if (c.code == 0) FileClose(file);

  TextFile report;
  TextFileAssign(report, TextOf(name));
  sim::Outcome out = machine().Run([&] { TextFileCreate(report); });
  EXPECT_EQ(out.ended, c.code != 0);
  EXPECT_EQ(machine().Calls(Call::Create).size(), c.code == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest, testing::ValuesIn(kNames), kit::CaseName());

}  // namespace
