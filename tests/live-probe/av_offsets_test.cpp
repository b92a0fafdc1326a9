#include "av_offsets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double Rate = 44100;

TEST(AvOffsets, TheMusicRowOfAFrame) {
  // The flight through the cemetery (scene 18) reads the music with a row scaler of 4:
  // its log counts four steps a row. Every other scene counts rows as they are.
  EXPECT_EQ(MusicRowOfFrame(LoggedFrame{0, 18, true, 40, 64, 0, 0, -1}), 16u);
  EXPECT_EQ(MusicRowOfFrame(LoggedFrame{0, 18, true, 40, 63, 0, 0, -1}), 15u);
  EXPECT_EQ(MusicRowOfFrame(LoggedFrame{0, 17, true, 38, 63, 0, 0, -1}), 63u);
  EXPECT_EQ(MusicRowOfFrame(LoggedFrame{0, 1, true, 2, 17, 0, 0, -1}), 17u);
}

// The made-up run: the capture's music starts at its frame 500; the recording holds
// capture frame k at k + 1000 and its frame 0 was heard at 5 s on the monotonic clock;
// the log's presented_ms 0 is 2000 ms.
struct MadeUpRun {
  SoundAlignment alignment;
  ModuleTimeline timeline;
  std::vector<LoggedFrame> frames;
  MadeUpRun() {
    alignment.heard = true;
    alignment.shifts = {{0, 1000}};
    // Order 40 row 16 is first heard 1 s into the music, order 7 row 0 at 2 s.
    timeline.rowStarts[MusicRowKey(40, 16)] = 44100;
    timeline.rowStarts[MusicRowKey(7, 0)] = 88200;
    frames = {
        {0, 0, false, 0, 0, 0xA, 100, -1},     // the intro: no position
        {1, 18, true, 40, 64, 0xB, 1200, 990},  // a flash of the flight, row 16 of order 40
        {2, 4, true, 7, 0, 0xC, 2300, 2001},    // a flash of scene 4
        {3, 4, true, 7, 1, 0xD, 2317, 2018},
    };
  }
};
constexpr double FrameZeroNanos = 5e9, LogStartMs = 2000;
constexpr uint64_t CaptureMusicStart = 500;
// When the recording heard music frame m: capture frame 500 + m, recorded at 1500 + m.
double HeardNanos(double musicFrame) { return FrameZeroNanos + (1500 + musicFrame) * 1e9 / Rate; }

TEST(AvOffsets, EachFlashAgainstTheFirstSoundOfItsRow) {
  const MadeUpRun run;
  const FramesByCrc log = IndexFramesByCrc(run.frames, LogStartMs);
  const HeardMusic music{&run.alignment, CaptureMusicStart, FrameZeroNanos};
  // Seen 12 ms after its row was heard; 3 ms early; a picture of no frame; the intro.
  const std::vector<ScreenPicture> pictures = {
      {static_cast<int64_t>(HeardNanos(44100) + 12e6), 0xB, 255},
      {static_cast<int64_t>(HeardNanos(88200) - 3e6), 0xC, 255},
      {static_cast<int64_t>(9e9), 0xEEEE, 255},
      {static_cast<int64_t>(2.2e9), 0xA, 255},
  };
  const FlashOffsets result = MeasureFlashOffsets(pictures, {0, 1, 2, 3}, log, run.timeline, music, 2.0);
  EXPECT_EQ(result.notInLog, 1u);
  ASSERT_EQ(result.measured.size(), 2u);
  EXPECT_EQ(result.measured[0].scene, 18);
  EXPECT_EQ(result.measured[0].row, 64u);
  EXPECT_DOUBLE_EQ(result.measured[0].rowMs, 1000);
  EXPECT_DOUBLE_EQ(result.measured[0].heardMs, 990);
  EXPECT_NEAR(result.measured[0].offsetMs, 12 - 2, 1e-6);  // less the probe's own 2 ms
  EXPECT_EQ(result.measured[1].scene, 4);
  EXPECT_NEAR(result.measured[1].offsetMs, -3 - 2, 1e-6);

  // Music never heard: nothing to measure against.
  SoundAlignment silent;
  const HeardMusic unheard{&silent, CaptureMusicStart, FrameZeroNanos};
  EXPECT_TRUE(MeasureFlashOffsets(pictures, {0, 1}, log, run.timeline, unheard, 0).measured.empty());
}

TEST(AvOffsets, PresentedToShownAndHeardAgainstTheRecording) {
  const MadeUpRun run;
  const FramesByCrc log = IndexFramesByCrc(run.frames, LogStartMs);
  // Frame 1 (presented at 2000 + 1200 ms) seen 3 ms later and again later on; frame 2
  // (2000 + 2300) seen 1.5 ms later; the intro's picture does not count.
  const std::vector<ScreenPicture> pictures = {
      {static_cast<int64_t>(2.1e9), 0xA, 0},
      {static_cast<int64_t>(3.203e9), 0xB, 0},
      {static_cast<int64_t>(3.25e9), 0xB, 0},
      {static_cast<int64_t>(4.3015e9), 0xC, 0},
  };
  const std::vector<double> delays = PresentedToShownMs(pictures, log);
  ASSERT_EQ(delays.size(), 2u);
  EXPECT_NEAR(delays[0], 3, 1e-6);
  EXPECT_NEAR(delays[1], 1.5, 1e-6);

  // With the recording's frame 0 heard at 3 s: frame 1, presented at 3.2 s on the
  // monotonic clock, went with recorded frame 8820, capture frame 7820, music frame 7320.
  const HeardMusic music{&run.alignment, CaptureMusicStart, 3e9};
  const std::vector<double> errors = HeardErrorsMs(log, music);
  ASSERT_EQ(errors.size(), 3u);  // the frames with a heard_ms
  EXPECT_NEAR(errors[0], 990 - 7320 / Rate * 1000, 1e-6);
  // Frame 2 at 4.3 s: recording frame 57330, music frame 55830.
  EXPECT_NEAR(errors[1], 2001 - 55830 / Rate * 1000, 1e-6);
}

}  // namespace
