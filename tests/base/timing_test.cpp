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

}  // namespace
