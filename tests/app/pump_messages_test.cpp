// The message pump under a real SDL window (SDL's offscreen driver): Escape stops
// the music and ends the program with status 0 inside the same call, the window
// manager's close does the same, and any other key changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/end_guard.h"
#include "support/program_ended.h"
#include "app/program_handles.h"
#include "app/pump_messages.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "base/program_end.h"
#include "display/window_messages.h"
#include "music/music.h"
#include "music/music_settings.h"
#include "music/tiny_xm.h"
#include "support/scratch_dir.h"

namespace {

using testsupport::ProgramEnded;
using testsupport::ThrowProgramEnded;

class Pump : public testing::Test {
 protected:
  void SetUp() override {
    ResetDisplay();
    ResetMusic();
    DisplaySettings display;
    display.backend = DisplayBackend::Headless;
    SetDisplaySettings(display);
    SetMessageBoxOutput(MessageBoxOutput::StandardError);
    OpenDisplay(320, 200, &MainWindow);
    MusicSettings sound;
    sound.output = MusicOutputChoice::Stepped;
    SetMusicSettings(sound);
    testsupport::WriteFileBytes("temp.xm", tinyxm::Build(tinyxm::ThreeOrderSong()));
    MainMusic = MusicOpen("temp.xm", MainWindow);
    MusicPlay(MainMusic);
  }

  // Runs the pump; the status the program ended with, or -1 when the pump returned.
  int PumpUntilEnd() {
    SetProgramEndHook(ThrowProgramEnded);
    int status = -1;
    try {
      PumpMessages();
    } catch (const ProgramEnded& ended) {
      status = ended.status;
    }
    testsupport::InstallEndGuard();
    return status;
  }
};

TEST_F(Pump, EscapeStopsTheMusicAndEndsWithStatusZero) {
  ASSERT_TRUE(InjectKeyPress(KeySpace));
  ASSERT_TRUE(InjectKeyPress(KeyEscape));
  EXPECT_EQ(PumpUntilEnd(), 0);
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_FALSE(IsWindowAlive(MainWindow));
  EXPECT_STREQ(MusicOutputName(), "none") << "the music was stopped";
}

TEST_F(Pump, TheWindowManagersCloseEndsTheSameOrderlyWay) {
  ASSERT_TRUE(InjectWindowClose());
  EXPECT_EQ(PumpUntilEnd(), 0);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_STREQ(MusicOutputName(), "none") << "the music was stopped";
}

TEST_F(Pump, TheSpaceBarChangesNothing) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(InjectKeyPress(KeySpace));
  EXPECT_EQ(PumpUntilEnd(), -1);
  EXPECT_EQ(QuitRequested, 0);
  EXPECT_TRUE(IsWindowAlive(MainWindow));
  EXPECT_STREQ(MusicOutputName(), "stepped") << "the music was left playing";
  // The music plays on.
  int16_t audio[2 * 6000];
  ASSERT_TRUE(StepSoundOutput(audio, 6000));
  EXPECT_EQ(MusicPosition(MainMusic), 1u << 16);
  EXPECT_EQ(PumpUntilEnd(), -1);
  MusicStop(MainMusic);
}

TEST_F(Pump, AnEmptyQueueReturnsAtOnce) {
  EXPECT_EQ(PumpUntilEnd(), -1);
  EXPECT_EQ(PumpUntilEnd(), -1);
  MusicStop(MainMusic);
}

TEST_F(Pump, EscapeEndsTheProcessItselfWithStatusZero) {
  ASSERT_TRUE(InjectKeyPress(KeyEscape));
  // What the process prints after the pump would show that it went on.
  EXPECT_EXIT(
      {
        PumpMessages();
        std::fprintf(stderr, "went on\n");
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), "^$");
}

}  // namespace
