// The ends of the opening effect's pauses, on a clock the test sets: each is
// counted from the series' start, never from when it was asked for.
#include "pacer.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using term::Pacer;

constexpr milliseconds STEP{20};

TEST(Pacer, EachPauseEndsItsStepsAfterTheFirstPicture) {
  struct Ask {
    int step;
    milliseconds now, ends;
  };
  // The series begins at 1000 ms; the asks come late, early and past the end.
  const Ask asks[] = {
      {1, milliseconds(1000), milliseconds(1020)},
      {2, milliseconds(1027), milliseconds(1040)},  // woke 7 ms late and drew: 13 ms left
      {3, milliseconds(1041), milliseconds(1060)},
      {4, milliseconds(1095), milliseconds(1080)},  // already past: no pause at all
      {5, milliseconds(1096), milliseconds(1100)},  // back on time after the slow one
      {17, milliseconds(1300), milliseconds(1340)},  // the whole effect takes 17 x 20 ms
  };
  Pacer pacer;
  for (const Ask& ask : asks) EXPECT_EQ(pacer.deadline(ask.step, STEP, ask.now), ask.ends) << "step " << ask.step;
}

TEST(Pacer, StepOneBeginsASeriesAgain) {
  Pacer pacer;
  pacer.deadline(1, STEP, milliseconds(0));
  pacer.deadline(2, STEP, milliseconds(21));
  EXPECT_EQ(pacer.deadline(1, STEP, milliseconds(5000)), milliseconds(5020));
  EXPECT_EQ(pacer.deadline(2, STEP, milliseconds(5030)), milliseconds(5040));
}

TEST(Pacer, AStepWithNoSeriesBegunPausesOneStep) {
  Pacer pacer;
  EXPECT_EQ(pacer.deadline(3, STEP, milliseconds(700)), milliseconds(720));
  EXPECT_EQ(pacer.deadline(4, STEP, milliseconds(735)), milliseconds(740));
}

}  // namespace
