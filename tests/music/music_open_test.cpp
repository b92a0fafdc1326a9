// Starting the sound output and loading the module: the fallback to the silent
// output, and each failure's text and ending at its own step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "music/music.h"
#include "music/music_support.h"
#include "support/user_texts.h"

namespace {
using namespace musictest;

// One start that must end the program: the faults to inject, what temp.xm holds, and what stderr
// must then show. The output tells how far MusicOpen got: "none" when no output opened, "stepped"
// when the failure came after the output was already open.
struct OpenFailure {
  const char* name;
  MusicFaults faults;
  // An empty string is not null: it replaces the song with a file of zero bytes.
  const char* fileContent;  // null: the test song
  const char* text;         // the message shown
  const char* output;       // the output the music was left on when the program ended
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpenFailure; without it a failing case would be shown as raw bytes.
void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.name; }

class MusicOpenFailure : public testing::TestWithParam<OpenFailure> {};

TEST_P(MusicOpenFailure, ShowsTheTextAndEndsWithStatusZero) {
  const OpenFailure& failure = GetParam();
  // The error line must be followed directly by the line PrintOutputAndEnd writes. EXPECT_EXIT
  // takes a regular expression, hence Literal, and the anchors at both ends make any further
  // output a failure.
  std::string said = usertext::ErrorLine(failure.text);
  said += "output: ";
  said += failure.output;
  said += "\n";
  std::string expected = "^";
  expected += usertext::Literal(said);
  expected += "$";
  WriteThreeOrderSong("temp.xm");
  if (failure.fileContent != nullptr) {
    const std::string content = failure.fileContent;
    testsupport::WriteFileBytes("temp.xm", std::vector<uint8_t>(content.begin(), content.end()));
  }
  // The block runs in a child process, so the faults and the hook set there do not reach later
  // tests. UseSteppedOutput goes first because it resets the music. Should MusicOpen return, the
  // child prints "went on" and ends with 1, which breaks both the status and the text.
  EXPECT_EXIT(
      {
        UseSteppedOutput(0);
        SetMusicFaults(failure.faults);
        SetProgramEndHook(PrintOutputAndEnd);
        MusicOpen("temp.xm", nullptr);
        std::fprintf(stderr, "went on\n");
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), expected);
}

// The play fault keeps its default here; the test of MusicPlay sets that one itself.
MusicFaults Faults(bool openDefault, bool openSilent, bool start, bool load) {
  MusicFaults faults;
  faults.openDefault = openDefault;
  faults.openSilent = openSilent;
  faults.start = start;
  faults.load = load;
  return faults;
}

// BothOutputs needs two faults, since the default output failing alone leads to the silent one.
// The last two cases inject nothing: the file itself makes the load fail. The names become part of
// the test names, so they must be unique and hold no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Failures, MusicOpenFailure,
    testing::Values(
        OpenFailure{"BothOutputs", Faults(true, true, false, false), nullptr, usertext::NoSoundOutput, "none"},
        OpenFailure{"Start", Faults(false, false, true, false), nullptr, usertext::SoundNotStarted, "stepped"},
        OpenFailure{"Load", Faults(false, false, false, true), nullptr, usertext::ModuleNotLoaded, "stepped"},
        OpenFailure{"EmptyFile", Faults(false, false, false, false), "", usertext::ModuleNotLoaded, "stepped"},
        OpenFailure{"NotAModule", Faults(false, false, false, false), "this is no music at all",
                    usertext::ModuleNotLoaded, "stepped"}),
    [](const testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

// The openDefault fault also hits the stepped output chosen in the settings, which is why "silent"
// is expected here and not "stepped".
TEST(MusicOpen, FallsBackToTheSilentOutputWhenTheDefaultFails) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  MusicFaults faults;
  faults.openDefault = true;
  SetMusicFaults(faults);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  EXPECT_NE(music, 0u);
  EXPECT_STREQ(MusicOutputName(), "silent");
  MusicStop(music);
  EXPECT_STREQ(MusicOutputName(), "none");
  // Zero could not serve as the mark of a dead handle: it is a real position, order 0 at row 0.
  EXPECT_EQ(MusicPosition(music), 0xFFFFFFFFu) << "a stopped music's handle names nothing";
}

// A tool's open reports the step that failed and leaves the ending to the tool.
TEST(MusicOpenOrFail, NamesTheFailedStepWithoutAMessageOrAnEnd) {
  struct Case {
    MusicFaults faults;
    const char* fileContent;  // null: the test song
    MusicOpenStep step;
  };
  // The first case has the same single fault that MusicOpen gets over with the silent output. Here
  // it is a failure at Output: a tool's open takes no fallback.
  const Case cases[] = {{Faults(true, false, false, false), nullptr, MusicOpenStep::Output},
                        {Faults(false, false, true, false), nullptr, MusicOpenStep::Start},
                        {Faults(false, false, false, true), nullptr, MusicOpenStep::Load},
                        {Faults(false, false, false, false), "this is no music at all", MusicOpenStep::Load}};
  for (const Case& c : cases) {
    WriteThreeOrderSong("temp.xm");
    if (c.fileContent != nullptr) {
      const std::string content = c.fileContent;
      testsupport::WriteFileBytes("temp.xm", std::vector<uint8_t>(content.begin(), content.end()));
    }
    // Resets the music too, so no round depends on what the one before it left open.
    UseSteppedOutput(0);
    SetMusicFaults(c.faults);
    MusicOpenStep failed = MusicOpenStep::Output;
    // Only the open is captured: the empty text shows that no message was printed, and getting
    // past the call shows that the program was not ended.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MusicOpenOrFail("temp.xm", &failed), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Compared as int so that a mismatch is printed as plain numbers.
    EXPECT_EQ(static_cast<int>(failed), static_cast<int>(c.step));
  }
  // After the failures a good open must still work in the same process. The last case's faults are
  // all false, so nothing is injected here.
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  MusicOpenStep failed = MusicOpenStep::Output;
  const uint32_t music = MusicOpenOrFail("temp.xm", &failed);
  EXPECT_NE(music, 0u);
  MusicPlay(music);
  // Two samples, left and right, for each of the 1024 frames.
  int16_t audio[2 * 1024] = {};
  ASSERT_TRUE(StepSoundOutput(audio, 1024));
  // With a latency of 0, the frames pulled are the frames heard, so the position must be exactly
  // that of frame 1024.
  EXPECT_EQ(MusicPosition(music), SongPositionAt(1024));
  MusicStop(music);
}

TEST(MusicOpen, HasReadTheWholeModuleSoTheFileCanGoAtOnce) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  // Removed before the first frame is pulled, so the sound checked below has to come from what
  // MusicOpen keeps in memory.
  ASSERT_EQ(std::remove("temp.xm"), 0);
  MusicPlay(music);
  int16_t audio[2 * 4096] = {};
  ASSERT_TRUE(StepSoundOutput(audio, 4096));
  // Counts the samples that are not zero among 8192 (4096 frames of two channels); asking for over
  // 1000 rules out a stray click passing as music.
  int loud = 0;
  for (int16_t sample : audio) loud += sample != 0;
  EXPECT_GT(loud, 1000);
  MusicStop(music);
}

TEST(MusicPlay, AFailureIsShownAndTheProgramGoesOn) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  MusicFaults faults;
  faults.play = true;
  SetMusicFaults(faults);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  // Capturing starts after the open, so the text compared is MusicPlay's alone.
  testing::internal::CaptureStderr();
  MusicPlay(music);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), usertext::ErrorLine(usertext::MusicNotPlayed));
  EXPECT_STREQ(MusicOutputName(), "stepped") << "the music goes on";
  MusicStop(music);
  EXPECT_STREQ(MusicOutputName(), "none");
}

// SDL's own drivers: "dummy" stands in for a sound card; a driver that does not
// exist is a machine without one, where SDL does not fall back by itself.
struct SdlDriverCase {
  const char* name;
  const char* driver;
  // What MusicOutputName must return once the music is open.
  const char* output;
};

void PrintTo(const SdlDriverCase& driver, std::ostream* out) { *out << driver.name; }

class MusicOpenOnSdl : public testing::TestWithParam<SdlDriverCase> {};

TEST_P(MusicOpenOnSdl, TakesTheSoundCardOrTheSilentOutput) {
  // Set before MusicOpen, because SDL reads the variable when its audio is started.
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", GetParam().driver, 1), 0);
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  // UseSteppedOutput is called only for its reset; the default settings then replace the stepped
  // choice, so that MusicOpen tries the machine's own outputs.
  SetMusicSettings(MusicSettings{});
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  EXPECT_STREQ(MusicOutputName(), GetParam().output);
  MusicStop(music);
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicOpenOnSdl,
                         testing::Values(SdlDriverCase{"Dummy", "dummy", "sdl"},
                                         SdlDriverCase{"Missing", "no-such-driver", "silent"}),
                         [](const testing::TestParamInfo<SdlDriverCase>& info) { return std::string(info.param.name); });

// Without a sound device the sound libraries below SDL (ALSA's first) would print
// their own errors; the show prints one line of its own instead. Where a card does
// answer, nothing is printed at all.
class MusicOpenWithoutDevice : public testing::TestWithParam<const char*> {};

TEST_P(MusicOpenWithoutDevice, PrintsOneLineOfOursAndNothingElse) {
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", GetParam(), 1), 0);
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  SetMusicSettings(MusicSettings{});
  testing::internal::CaptureStderr();
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  const std::string printed = testing::internal::GetCapturedStderr();
  // Whether "alsa" finds a card depends on the machine, so the text expected follows from the
  // output that was reached.
  const bool silent = std::string(MusicOutputName()) == "silent";
  EXPECT_EQ(printed, silent ? usertext::NoSoundDevice : "");
  MusicStop(music);
  // The environment belongs to the whole process; a driver left set would steer the tests that run
  // later.
  unsetenv("SDL_AUDIODRIVER");
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicOpenWithoutDevice, testing::Values("alsa", "no-such-driver"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // "no-such-driver" cannot be a test name because of its hyphens, so the
                           // first letter picks a name instead.
                           return std::string(info.param[0] == 'a' ? "Alsa" : "Missing");
                         });

}  // namespace
