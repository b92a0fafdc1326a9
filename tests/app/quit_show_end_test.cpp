// The ends of the show that the timeline takes itself: at once after Escape, and
// the normal end with a black frame, the music stopped and a second's wait.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/end_guard.h"
#include "support/program_ended.h"
#include "base/frame_buffer.h"
#include "app/program_handles.h"
#include "app/show_end.h"
#include "base/timing.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "base/program_end.h"
#include "music/music.h"
#include "music/tiny_xm.h"
#include "music/virtual_time.h"
#include "support/scratch_dir.h"

namespace {

using testsupport::ProgramEnded;
using testsupport::ThrowProgramEnded;

class ShowEnd : public testing::Test {
 protected:
  void SetUp() override {
    ResetDisplay();
    ResetMusic();
    DisplaySettings display;
    display.backend = DisplayBackend::Headless;
    SetDisplaySettings(display);
    SetMessageBoxOutput(MessageBoxOutput::StandardError);
    StartVirtualTime(VirtualTimeSettings{});
    OpenDisplay(320, 200, &MainWindow);
    testsupport::WriteFileBytes("temp.xm", tinyxm::Build(tinyxm::ThreeOrderSong()));
    MainMusic = MusicOpen("temp.xm", MainWindow);
    MusicPlay(MainMusic);
    // Not black, so the zeros that the first case finds in the presented frame must come from
    // FinishShow and not from a buffer nobody touched.
    FillFrame(255);
    // Turns the end of the program into a ProgramEnded exception, so that a case can catch it and
    // read the status while the test process lives on.
    SetProgramEndHook(ThrowProgramEnded);
  }
  void TearDown() override {
    testsupport::InstallEndGuard();
    StopVirtualTime();
  }
};

TEST_F(ShowEnd, TheNormalEndShowsBlackStopsTheMusicAndWaitsASecond) {
  const uint32_t before = ReadClock();
  int status = -1;
  try {
    FinishShow();
  } catch (const ProgramEnded& ended) {
    status = ended.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(MusicOutputName(), "none") << "the music was stopped";
  // One presented frame moves virtual time to the next video frame, then the second's wait.
  EXPECT_GE(ReadClock() - before, 1000u);
  // The 17 ms above the wait leave room for one frame at 60 a second, 16.67 ms rounded up.
  EXPECT_LE(ReadClock() - before, 1017u);
  const PresentedFrame shown = LastPresentedFrame();
  ASSERT_EQ(shown.count, 1u);
  for (uint32_t i = 0; i < shown.height * static_cast<uint32_t>(shown.pitch); ++i) ASSERT_EQ(shown.pixels[i], 0) << i;
}

TEST_F(ShowEnd, EscapeAfterAFrameEndsAtOnceWithoutStoppingTheMusic) {
  int status = -1;
  try {
    EndShowAtOnce();
  } catch (const ProgramEnded& ended) {
    status = ended.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(MusicOutputName(), "stepped") << "the music was left playing";
  // No frame was presented at all, which is what tells this end from FinishShow with its black
  // frame.
  EXPECT_EQ(LastPresentedFrame().count, 0u);
  MusicStop(MainMusic);
}

// Without the fixture no throwing hook is set here, so both ends really leave the process.
// EXPECT_EXIT runs each in a child, which must exit with 0 and print nothing to standard error.
// The second child opens its own display, because FinishShow presents a frame.
TEST(ShowEndProcess, BothEndsExitWithStatusZero) {
  EXPECT_EXIT(EndShowAtOnce(), testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(
      {
        DisplaySettings display;
        display.backend = DisplayBackend::Headless;
        SetDisplaySettings(display);
        StartVirtualTime(VirtualTimeSettings{});
        OpenDisplay(320, 200, &MainWindow);
        FinishShow();
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
