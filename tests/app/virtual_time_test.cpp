// Virtual time: the caller moves time on, the music renders exactly what that time
// needs, and Delay and presentation move the same clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/virtual_show.h"
#include "base/frame_buffer.h"
#include "base/timing.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "music/music.h"
#include "music/music_support.h"
#include "music/virtual_time.h"

namespace {
using namespace musictest;

struct Recording {
  std::vector<int16_t> audio;
  std::vector<std::pair<uint64_t, uint32_t>> changes;  // time, position
};

void Collect(const int16_t* samples, uint32_t frames, void* user) {
  auto* recording = static_cast<Recording*>(user);
  recording->audio.insert(recording->audio.end(), samples, samples + frames * 2);
}

// Plays the song through in virtual time, stepping by the sizes given in turn.
Recording PlayThrough(const std::vector<uint32_t>& steps) {
  ResetMusic();
  Recording recording;
  VirtualTimeSettings settings;
  settings.audio = Collect;
  settings.user = &recording;
  StartVirtualTime(settings);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  uint32_t previous = 0xFFFFFFFFu;
  for (size_t i = 0; VirtualTimeNow() < SongFrames + 10000; ++i) {
    AdvanceVirtualTime(steps[i % steps.size()]);
    const uint32_t position = MusicPosition(music);
    if (position != previous) recording.changes.emplace_back(VirtualTimeNow(), position);
    previous = position;
  }
  MusicStop(music);
  StopVirtualTime();
  return recording;
}

TEST(VirtualTime, GivesTheSamePositionsAndAudioOnEveryRun) {
  WriteThreeOrderSong("temp.xm");
  const Recording first = PlayThrough({735});
  const Recording second = PlayThrough({735});
  EXPECT_EQ(first.changes, second.changes);
  EXPECT_EQ(first.audio, second.audio);
  ASSERT_EQ(first.changes.size(), 160u);
  for (const auto& [time, position] : first.changes) {
    // The position at a time is that of the last frame rendered before it.
    const uint64_t last = time - 1;
    EXPECT_TRUE(position == SongPositionAt(last) || position == SongPositionAt(last - Tolerance) ||
                position == SongPositionAt(last + Tolerance))
        << time;
  }
  // Audio from time 0 to the end of the run: the music, then silence.
  const uint64_t end = (SongFrames + 10000 + 734) / 735 * 735;
  EXPECT_EQ(first.audio.size(), 2 * end);
}

TEST(VirtualTime, RendersTheSameAudioWhateverTheStepSizes) {
  WriteThreeOrderSong("temp.xm");
  const Recording even = PlayThrough({735});
  const Recording uneven = PlayThrough({1, 3000, 17, 512, 999});
  const size_t common = std::min(even.audio.size(), uneven.audio.size());
  ASSERT_GT(common, 2 * SongFrames);
  EXPECT_TRUE(std::equal(even.audio.begin(), even.audio.begin() + static_cast<long>(common), uneven.audio.begin()));
  size_t loud = 0;
  for (size_t i = 0; i < 2 * SongFrames; ++i) loud += even.audio[i] != 0;
  EXPECT_GT(loud, SongFrames);
  for (size_t i = 2 * (SongFrames + 100); i < common; ++i) ASSERT_EQ(even.audio[i], 0) << i;
}

TEST(VirtualTime, DelayMovesTheClockAndTheMusicOn) {
  WriteThreeOrderSong("temp.xm");
  ResetMusic();
  StartVirtualTime(VirtualTimeSettings{});
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  const uint32_t before = ReadClock();
  Delay(1000);
  EXPECT_EQ(ReadClock() - before, 1000u);
  EXPECT_EQ(VirtualTimeNow(), 44100u);
  // 44100 frames of music are row 8 (5292 frames a row).
  EXPECT_EQ(MusicPosition(music), 8u << 16);
  Delay(-5);
  Delay(0);
  EXPECT_EQ(VirtualTimeNow(), 44100u);
  MusicStop(music);
  StopVirtualTime();
}

// The show's virtual run presents as a display that flips at its retraces, the video
// frame starts: a present waits until the previous frame's flip has happened, queues its
// own and returns; the frame shows from the first video frame start strictly after the
// present, and each video frame holds the frame on screen at its start.
struct Screen {
  uint32_t videoFramesPerSecond = 60;
  uint64_t audioFrames = 0;
  std::vector<int> shown;  // per video frame: the number of the frame on screen at its start, 0 none
};

// Samples the screen at every video frame start, as the capture takes its video frames.
void WatchScreen(const int16_t*, uint32_t frames, void* user) {
  auto* screen = static_cast<Screen*>(user);
  screen->audioFrames += frames;
  while (screen->shown.size() * 44100 / screen->videoFramesPerSecond < screen->audioFrames) {
    const PresentedFrame frame = LastPresentedFrame();
    screen->shown.push_back(frame.count == 0 ? 0 : frame.pixels[0]);
  }
}

struct PresentRun {
  std::vector<uint64_t> returnedAt;  // audio frames at 44100 Hz when each present returned
  std::vector<int> firstShown;       // the first video frame that shows each frame (-1: none)
};

// Presents frames numbered 1, 2, ... each after a Delay of its entry in delaysMs.
PresentRun Present(uint32_t videoFramesPerSecond, const std::vector<int32_t>& delaysMs) {
  ResetDisplay();
  Screen screen;
  screen.videoFramesPerSecond = videoFramesPerSecond;
  VirtualTimeSettings settings;
  settings.videoFramesPerSecond = videoFramesPerSecond;
  settings.audio = WatchScreen;
  settings.user = &screen;
  PrepareVirtualShow(settings);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  PresentRun run;
  for (size_t i = 0; i < delaysMs.size(); ++i) {
    Delay(delaysMs[i]);
    FillFrame(static_cast<uint8_t>(i + 1));
    PresentFrame(FrameBuffer, window);
    run.returnedAt.push_back(VirtualTimeNow());
  }
  AdvanceVirtualTime(44100 / 2);
  for (size_t i = 0; i < delaysMs.size(); ++i) {
    const auto first = std::find(screen.shown.begin(), screen.shown.end(), static_cast<int>(i + 1));
    run.firstShown.push_back(first == screen.shown.end() ? -1 : static_cast<int>(first - screen.shown.begin()));
  }
  // Once forgotten, presenting moves no clock.
  ForgetVirtualShow();
  const uint64_t after = VirtualTimeNow();
  PresentFrame(FrameBuffer, window);
  EXPECT_EQ(VirtualTimeNow(), after);
  ResetDisplay();
  return run;
}

TEST(VirtualTime, PresentingQueuesAFlipForTheNextVideoFrameStart) {
  struct Case {
    const char* what;
    uint32_t videoFramesPerSecond;
    std::vector<int32_t> delaysMs;
    std::vector<uint64_t> returnedAt;  // Delay(ms) ends on the first audio frame whose reading is ms on
    std::vector<int> firstShown;
  };
  const Case cases[] = {
      // Presented at 25, 50, 75 and 100 ms, each returns at once and shows from the next
      // video frame start (735 audio frames apart): 33.3, 66.7, 83.3 and 116.7 ms.
      {"a paced scene at 25 ms on 60 Hz", 60, {25, 25, 25, 25}, {1103, 2205, 3308, 4410}, {2, 4, 5, 7}},
      // Presented back to back: each waits for the flip before it, one video frame.
      {"an unpaced scene on 60 Hz", 60, {0, 0, 0, 0}, {0, 735, 1470, 2205}, {1, 2, 3, 4}},
      // Unpaced, then paced (the first paced frame, 25 ms after the last unpaced present
      // returned at 16 ms, shows at 50 ms), then unpaced again: its first frame, presented
      // right after the paced one, waits for that flip (66.7 ms) and shows a frame later.
      {"scene changes on 60 Hz", 60, {0, 0, 25, 25, 0, 0}, {0, 735, 1809, 2911, 2940, 3675}, {1, 2, 3, 4, 5, 6}},
      // 33.3 ms video frames: at 100 ms the flip queued at 75 ms happens as the frame is
      // presented, which then shows from the next start (strictly after); at 125 ms the
      // flip of 100 ms is still ahead, so the fifth present waits for it at 133.3 ms.
      {"a paced scene at 25 ms on 30 Hz", 30, {25, 25, 25, 25, 25}, {1103, 2205, 3308, 4410, 5880}, {1, 2, 3, 4, 5}},
      // 33 ms frames on 60 Hz, 30.3 a second.
      {"a paced scene at 33 ms on 60 Hz", 60, {33, 33, 33}, {1456, 2911, 4366}, {2, 4, 6}},
  };
  for (const Case& c : cases) {
    const PresentRun run = Present(c.videoFramesPerSecond, c.delaysMs);
    EXPECT_EQ(run.returnedAt, c.returnedAt) << c.what;
    EXPECT_EQ(run.firstShown, c.firstShown) << c.what;
  }
}

}  // namespace
