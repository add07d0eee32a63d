#include "platform/binary_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services/errors.h"
#include "platform/text_file.h"
#include "tests/kit/sim_fixture.h"

namespace {

class FileNameTest : public kit::SimTest {};

Text TextOf(const std::string& s) {
  Text text;
  TextClear(text);
  TextAppend(text, s.c_str());
  return text;
}

// A name is kept whole or refused: a name cut to fit would be another file's.
TEST_F(FileNameTest, NamesBeyond79CharactersAreRefusedWithoutReachingDos) {
  const std::string directory = "C:\\" + std::string(64, 'D') + "\\";
  const struct {
    std::string name;
    uint16_t code;
  } kCases[] = {{directory + std::string(79 - directory.size(), 'F'), 0},
                {directory + std::string(80 - directory.size(), 'F'), DosPathNotFound}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name.size());
    SetUp();
    machine().AddDirectory(directory);
    machine().AddFile(c.name, {1, 2, 3});
    BinaryFile file;
    FileAssign(file, TextOf(c.name));
    EXPECT_EQ(FileOpenExisting(file), c.code);
    EXPECT_EQ(machine().Calls("open").size(), c.code == 0 ? 1u : 0u);

    TextFile report;
    TextFileAssign(report, TextOf(c.name));
    sim::Outcome out = machine().Run([&] { TextFileCreate(report); });
    EXPECT_EQ(out.ended, c.code != 0);
    EXPECT_EQ(machine().Calls("create").size(), c.code == 0 ? 1u : 0u);
  }
}

}  // namespace
