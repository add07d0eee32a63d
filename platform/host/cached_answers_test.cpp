#include "platform/host/cached_answers.h"

#include <gtest/gtest.h>
#include <time.h>

#include "tests/kit/case_name.h"

namespace {

struct Interleaving {
  const char* name;
  int transfersPerRound;  // transfers between two reads of the same answer
};

class CachedAnswersTest : public ::testing::TestWithParam<Interleaving> {};

// Two answers, about two files and taken at different transfers, both older
// than 1 ms: each stands for at most 7 more of its own reads, however the
// transfers that lean on the other file fall between them.
TEST_P(CachedAnswersTest, AnAnswerOlderThanAMillisecondStandsForAtMostSevenOfItsReads) {
  const Interleaving& shape = GetParam();
  CachedAnswer first{}, second{};
  TakeAnswer(first);
  StartTransfer();
  EXPECT_TRUE(AnswerStands(first));
  TakeAnswer(second);
  struct timespec pause = {0, 2000000};
  nanosleep(&pause, nullptr);
  int firstReads = 0, secondReads = 0;
  bool firstStands = true, secondStands = true;
  for (int transfer = 0; (firstStands || secondStands) && transfer < 64; ++transfer) {
    StartTransfer();
    if (transfer % shape.transfersPerRound == 0) {
      if (firstStands) firstStands = AnswerStands(first), ++firstReads;
    }
    if (shape.transfersPerRound == 1 || transfer % shape.transfersPerRound == 1) {
      if (secondStands) secondStands = AnswerStands(second), ++secondReads;
    }
  }
  EXPECT_FALSE(firstStands);
  EXPECT_FALSE(secondStands);
  EXPECT_LE(firstReads, 8) << "the first answer stood for " << firstReads - 1 << " reads";
  EXPECT_LE(secondReads, 8) << "the second answer stood for " << secondReads - 1 << " reads";
  EXPECT_FALSE(AnswerStands(first));
  EXPECT_FALSE(AnswerStands(second));
}

// However young the clock finds it, an answer ends after 4,096 reads. Reads
// this quick take a few microseconds, so only a stop of more than 1 ms in
// between could end it sooner.
TEST(CachedAnswers, AnAnswerStandsForAtMost4096Reads) {
  CachedAnswer answer{};
  TakeAnswer(answer);
  int reads = 0;
  for (bool stands = true; stands && reads < 100000; ++reads) {
    StartTransfer();
    stands = AnswerStands(answer);
  }
  EXPECT_LE(reads, 4097);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CachedAnswersTest,
                         ::testing::Values(Interleaving{.name = "BothAtEveryTransfer", .transfersPerRound = 1},
                                           Interleaving{.name = "TakingTurns", .transfersPerRound = 2},
                                           Interleaving{.name = "TheSecondOnceInEight", .transfersPerRound = 8}),
                         kit::CaseName());

}  // namespace
