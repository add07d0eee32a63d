#include "platform/host/cached_answers.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

// Two answers, about two files and taken at different transfers, both older
// than 1 ms: each stands for at most 7 more transfers, and both end at the
// one clock reading, whichever transfer counts their reads.
TEST(CachedAnswers, AnswersOlderThanAMillisecondEndAtTheNextReadingOfTheClock) {
  CachedAnswer first{}, second{};
  TakeAnswer(first);
  CountTransfer();
  EXPECT_TRUE(AnswerStands(first));
  TakeAnswer(second);
  struct timespec pause = {0, 2000000};
  nanosleep(&pause, nullptr);
  bool standing = true;
  for (int transfer = 0; standing && transfer < 8; ++transfer) {
    CountTransfer();
    standing = AnswerStands(first);
    EXPECT_EQ(AnswerStands(second), standing) << "at transfer " << transfer;
  }
  EXPECT_FALSE(standing) << "still standing after 8 transfers";
  EXPECT_FALSE(AnswerStands(first));
  EXPECT_FALSE(AnswerStands(second));
}

}  // namespace
