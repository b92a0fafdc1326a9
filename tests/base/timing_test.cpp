#include "base/timing.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// A fake millisecond counter: every reading is counted, and Delay's wait moves it on.
uint32_t FakeNow = 0;
int FakeReads = 0;
uint32_t FakeRead() {
  ++FakeReads;
  return FakeNow;
}
void FakeWait(uint32_t) { ++FakeNow; }

class Timing : public testing::Test {
 protected:
  void SetUp() override {
    FakeNow = 0;
    FakeReads = 0;
    SetClockSource({FakeRead, FakeWait});
  }
  void TearDown() override { SetClockSource({nullptr, nullptr}); }
};

TEST_F(Timing, ZeroAndNegativeDelaysReadTheClockOnce) {
  for (int32_t ms : {0, -5, INT32_MIN}) {
    FakeReads = 0;
    Delay(ms);
    EXPECT_EQ(FakeReads, 1) << ms;
    EXPECT_EQ(FakeNow, 0u) << ms;
  }
}

TEST_F(Timing, DelayWaitsItsSpanAcrossTheCounterWrap) {
  for (uint32_t start : {1000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    FakeNow = start;
    Delay(25);
    EXPECT_EQ(FakeNow - start, 25u) << start;
  }
}

TEST_F(Timing, LapMeasuresModuloTwoToTheThirtyTwoAndRestarts) {
  FakeNow = 0xFFFFFFFBu;
  StartStopwatch();
  FakeNow = 35;  // 40 ms later, across the wrap
  EXPECT_EQ(LapStopwatch(), 40u);
  EXPECT_EQ(LapStopwatch(), 0u);
  FakeNow += 7;
  EXPECT_EQ(LapStopwatch(), 7u);
}

TEST_F(Timing, PacedFrameWaitsOutWhatItsDrawingLeftOfTheBudget) {
  struct Case {
    uint32_t drawingMs;
    uint32_t endsAt;
  } const cases[] = {{10, 25}, {0, 25}, {25, 25}, {40, 40}};
  for (const Case& c : cases) {
    FakeNow = 1000;
    StartStopwatch();
    FakeNow += c.drawingMs;
    WaitOutStopwatch(25);
    EXPECT_EQ(FakeNow - 1000, c.endsAt) << c.drawingMs;
  }
}

TEST(SystemClockTest, RunsForwardAndDelayKeepsItsPromise) {
  SetClockSource({nullptr, nullptr});
  const uint32_t start = ReadClock();
  Delay(3);
  EXPECT_GE(ReadClock() - start, 3u);
}

// On the system clock Delay sleeps through all but its last millisecond: it keeps its
// promise without keeping a core busy (a spinning wait would use all 60 ms).
TEST(SystemClockTest, DelaySleepsInsteadOfSpinning) {
  SetClockSource({nullptr, nullptr});
  timespec before{}, after{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  const uint32_t start = ReadClock();
  Delay(60);
  const uint32_t waited = ReadClock() - start;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  const double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
  EXPECT_GE(waited, 60u);
  EXPECT_LT(cpuMs, 30.0);
}

// Live, each paced frame's present comes after its budget; the next frame's budget
// counts from where this one ended, so five frames of 10 ms with a 2 ms present between
// them take 50 ms, not 60. A busy machine can stretch a sleep past what is carried on,
// so the run gets three tries.
TEST(SystemClockTest, PacedFramesKeepTheBudgetsRateAcrossThePresent) {
  SetClockSource({nullptr, nullptr});
  double bestMs = 1e9;
  for (int attempt = 0; attempt < 3 && bestMs >= 56.0; ++attempt) {
    SleepMilliseconds(30);  // nothing carried over from an earlier run
    const int64_t start = MonotonicNanos();
    for (int frame = 0; frame < 5; ++frame) {
      StartStopwatch();
      WaitOutStopwatch(10);
      SleepMilliseconds(2);
    }
    const double ms = static_cast<double>(MonotonicNanos() - start) / 1e6;
    if (ms < bestMs) bestMs = ms;
    EXPECT_GE(ms, 50.0);
  }
  EXPECT_LT(bestMs, 56.0);
}

// A frame that starts long after the last budget ended (a scene's loading) starts its
// budget from its own start instead of rushing to catch up.
TEST(SystemClockTest, PacedFrameAfterAPauseCountsFromItsOwnStart) {
  SetClockSource({nullptr, nullptr});
  StartStopwatch();
  WaitOutStopwatch(5);
  SleepMilliseconds(40);
  StartStopwatch();
  const int64_t start = MonotonicNanos();
  WaitOutStopwatch(10);
  EXPECT_GE(static_cast<double>(MonotonicNanos() - start) / 1e6, 9.9);
}

// The live show reports whether its late frames were its own: drawn past their budget.
TEST(SystemClockTest, PacedWaitsCountTheFramesDrawnPastTheirBudget) {
  SetClockSource({nullptr, nullptr});
  const PacedWaitCounts before = PacedWaitsSoFar();
  SleepMilliseconds(30);
  StartStopwatch();
  SleepMilliseconds(8);  // drawing that overruns a 5 ms budget
  WaitOutStopwatch(5);
  StartStopwatch();
  WaitOutStopwatch(20);
  const PacedWaitCounts after = PacedWaitsSoFar();
  EXPECT_EQ(after.waits - before.waits, 2u);
  EXPECT_EQ(after.drawnPastBudget - before.drawnPastBudget, 1u);
}

}  // namespace
