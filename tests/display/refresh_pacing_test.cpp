// Presentation at the refresh rate where the driver does not wait for the retrace.
#include "display/refresh_pacing.h"

#include <gtest/gtest.h>

#include "base/timing.h"

namespace {
constexpr int64_t Ms = 1000000;

class RefreshPacing : public testing::Test {
 protected:
  void TearDown() override { StopRefreshPacing(); }
};

TEST_F(RefreshPacing, TrustsADriverWhosePresentsComeARefreshApart) {
  StartRefreshPacing(100);  // 10 ms a refresh
  // Presents 10 ms and 6 ms apart: a driver that waits, or a frame drawn slowly.
  const int64_t past = MonotonicNanos() - 1000 * Ms;
  for (int64_t at : {0, 10, 20, 26, 36, 46}) PaceAfterFlip(past + at * Ms);
  EXPECT_FALSE(RefreshPacedByUs());
}

TEST_F(RefreshPacing, PacesOnceTwoPresentsCameSoonerThanAnyRetraceCould) {
  StartRefreshPacing(100);
  const int64_t past = MonotonicNanos() - 1000 * Ms;
  PaceAfterFlip(past);
  PaceAfterFlip(past + 1 * Ms);
  EXPECT_FALSE(RefreshPacedByUs());  // one quick present may follow a late one
  PaceAfterFlip(past + 2 * Ms);
  EXPECT_TRUE(RefreshPacedByUs());
}

TEST_F(RefreshPacing, AFastFrameWaitsForTheNextTickAndALateOneDoesNot) {
  StartRefreshPacing(100);
  const int64_t tick = MonotonicNanos();
  for (int i = 0; i < 3; ++i) PaceAfterFlip(tick);  // decided: a tick now
  ASSERT_TRUE(RefreshPacedByUs());
  // Presented 1 ms after the tick: returns at the next one, 10 ms after it.
  PaceAfterFlip(tick + 1 * Ms);
  const int64_t returned = MonotonicNanos();
  EXPECT_GE(returned - tick, 10 * Ms);
  // Presented 30 ms after that tick, past the next one: returns at once, no catching up.
  PaceAfterFlip(tick + 40 * Ms);
  EXPECT_LT(MonotonicNanos() - returned, 5 * Ms);
}

TEST_F(RefreshPacing, ADisplayWithoutARateIsPacedAtSixtyHertz) {
  StartRefreshPacing(0);
  const int64_t now = MonotonicNanos();
  for (int i = 0; i < 3; ++i) PaceAfterFlip(now);
  PaceAfterFlip(now + 1 * Ms);
  EXPECT_GE(MonotonicNanos() - now, 16 * Ms);
}

TEST_F(RefreshPacing, StoppedPacingNeverWaits) {
  StopRefreshPacing();
  const int64_t now = MonotonicNanos();
  for (int i = 0; i < 5; ++i) PaceAfterFlip(now);
  EXPECT_FALSE(RefreshPacedByUs());
}

}  // namespace
