// Starting the sound output and loading the module: the order of the calls, the
// fallback to the silent output, and each failure's text and ending.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "music/music.h"
#include "music/music_support.h"

namespace {
using namespace musictest;

struct OpenFailure {
  const char* name;
  SoundFaults faults;
  const char* fileContent;  // null: the test song
  const char* expected;     // stderr of the ended program, as a regular expression
};

void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.name; }

class MusicOpenFailure : public testing::TestWithParam<OpenFailure> {};

TEST_P(MusicOpenFailure, ShowsTheTextAndEndsWithStatusZero) {
  const OpenFailure& failure = GetParam();
  WriteThreeOrderSong("temp.xm");
  if (failure.fileContent != nullptr) {
    const std::string content = failure.fileContent;
    testsupport::WriteFileBytes("temp.xm", std::vector<uint8_t>(content.begin(), content.end()));
  }
  EXPECT_EXIT(
      {
        UseSteppedOutput(0);
        SetSoundFaults(failure.faults);
        SetProgramEndHook(PrintTraceAndEnd);
        MusicOpen("temp.xm", nullptr);
        std::fprintf(stderr, "went on\n");
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), failure.expected);
}

SoundFaults Faults(bool initDefault, bool initSilent, bool start, bool load) {
  SoundFaults faults;
  faults.initDefault = initDefault;
  faults.initSilent = initSilent;
  faults.start = start;
  faults.loadMusic = load;
  return faults;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MusicOpenFailure,
    testing::Values(
        OpenFailure{"BothInits", Faults(true, true, false, false), nullptr,
                    "^\\[Error\\] Error in BASS_Init\ntrace: Init\\(-1\\) Init\\(-2\\)\\|\n$"},
        OpenFailure{"Start", Faults(false, false, true, false), nullptr,
                    "^\\[Error\\] Error in BASS_Start\ntrace: Init\\(-1\\) Start\\|\n$"},
        OpenFailure{"Load", Faults(false, false, false, true), nullptr,
                    "^\\[Error\\] Error in BASS_StreamCreateFile\ntrace: Init\\(-1\\) Start LoadMusic\\|\n$"},
        OpenFailure{"EmptyFile", Faults(false, false, false, false), "",
                    "^\\[Error\\] Error in BASS_StreamCreateFile\ntrace: Init\\(-1\\) Start LoadMusic\\|\n$"},
        OpenFailure{"NotAModule", Faults(false, false, false, false), "this is no music at all",
                    "^\\[Error\\] Error in BASS_StreamCreateFile\ntrace: Init\\(-1\\) Start LoadMusic\\|\n$"}),
    [](const testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

TEST(MusicOpen, FallsBackToTheSilentOutputWhenTheDefaultFails) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  SoundFaults faults;
  faults.initDefault = true;
  SetSoundFaults(faults);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  EXPECT_NE(music, 0u);
  EXPECT_STREQ(SoundCallTrace(), "Init(-1) Init(-2) Start LoadMusic");
  MusicStop(music);
  EXPECT_STREQ(SoundCallTrace(), "Init(-1) Init(-2) Start LoadMusic ChannelStop Stop Free");
}

TEST(MusicOpen, HasReadTheWholeModuleSoTheFileCanGoAtOnce) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  ASSERT_EQ(std::remove("temp.xm"), 0);
  MusicPlay(music);
  int16_t audio[2 * 4096] = {};
  ASSERT_TRUE(StepSoundOutput(audio, 4096));
  int loud = 0;
  for (int16_t sample : audio) loud += sample != 0;
  EXPECT_GT(loud, 1000);
  MusicStop(music);
}

TEST(MusicPlay, AFailureIsShownAndTheProgramGoesOn) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  SoundFaults faults;
  faults.playMusic = true;
  SetSoundFaults(faults);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  testing::internal::CaptureStderr();
  MusicPlay(music);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Error] Error in BASS_MusicPlay\n");
  MusicStop(music);
  EXPECT_STREQ(SoundCallTrace(), "Init(-1) Start LoadMusic PlayMusic ChannelStop Stop Free");
}

// SDL's own drivers: "dummy" stands in for a sound card; a driver that does not
// exist is a machine without one, where SDL does not fall back by itself.
struct SdlDriverCase {
  const char* name;
  const char* driver;
  const char* trace;
};

void PrintTo(const SdlDriverCase& driver, std::ostream* out) { *out << driver.name; }

class MusicOpenOnSdl : public testing::TestWithParam<SdlDriverCase> {};

TEST_P(MusicOpenOnSdl, TakesTheSoundCardOrTheSilentOutput) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", GetParam().driver, 1), 0);
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  SetSoundSettings(SoundSettings{});
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  EXPECT_STREQ(SoundCallTrace(), GetParam().trace);
  MusicStop(music);
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicOpenOnSdl,
                         testing::Values(SdlDriverCase{"Dummy", "dummy", "Init(-1) Start LoadMusic PlayMusic"},
                                         SdlDriverCase{"Missing", "no-such-driver",
                                                       "Init(-1) Init(-2) Start LoadMusic PlayMusic"}),
                         [](const testing::TestParamInfo<SdlDriverCase>& info) { return std::string(info.param.name); });

// Without a sound device the sound libraries below SDL (ALSA's first) would print
// their own errors; the show prints one line of its own instead. Where a card does
// answer, nothing is printed at all.
class MusicOpenWithoutDevice : public testing::TestWithParam<const char*> {};

TEST_P(MusicOpenWithoutDevice, PrintsOneLineOfOursAndNothingElse) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", GetParam(), 1), 0);
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  SetSoundSettings(SoundSettings{});
  testing::internal::CaptureStderr();
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  const std::string printed = testing::internal::GetCapturedStderr();
  const bool silent = std::string(SoundCallTrace()).find("Init(-2)") != std::string::npos;
  EXPECT_EQ(printed, silent ? "vesper: no sound device found; the show plays without sound\n" : "");
  MusicStop(music);
  unsetenv("SDL_AUDIODRIVER");
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicOpenWithoutDevice, testing::Values("alsa", "no-such-driver"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == 'a' ? "Alsa" : "Missing");
                         });

}  // namespace
