#include <gtest/gtest.h>

#include "base/frame_buffer.h"
#include "base/message.h"
#include "base/timing.h"
#include "support/end_guard.h"

namespace testsupport {
void EnterScratchDir();
void LeaveScratchDir();

namespace {
// Run as one process, a case must not see what an earlier case left in the ground
// every module stands on: each starts on zeroed buffers, the system clock, messages
// on standard error and the end guard. Modules above the ground have resets of their
// own that the fixtures touching them call.
class GroundReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    FillFrame(0);
    FillWork(0);
    SetClockSource(ClockSource{});
    StartStopwatch();
    SetMessageHandler(nullptr);
    InstallEndGuard();
  }
};
}  // namespace
}  // namespace testsupport

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Death tests fork; "threadsafe" re-runs the binary so each child starts clean.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::InstallEndGuard();
  testing::UnitTest::GetInstance()->listeners().Append(new testsupport::GroundReset);
  testsupport::EnterScratchDir();
  const int result = RUN_ALL_TESTS();
  testsupport::LeaveScratchDir();
  return result;
}
