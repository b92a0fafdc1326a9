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
  ResetSoundLibrary();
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
  ResetSoundLibrary();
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

// The show's virtual run: each presented frame starts the next video frame; once
// it is forgotten, presenting moves no clock.
TEST(VirtualTime, EachPresentedFrameOfAVirtualShowStartsTheNextVideoFrame) {
  ResetDisplay();
  VirtualTimeSettings settings;
  settings.videoFramesPerSecond = 30;
  PrepareVirtualShow(settings);
  WindowHandle window = nullptr;
  OpenDisplay(320, 200, &window);
  PresentFrame(FrameBuffer, window);
  EXPECT_EQ(VirtualTimeNow(), 1470u);
  AdvanceVirtualTime(100);
  PresentFrame(FrameBuffer, window);
  EXPECT_EQ(VirtualTimeNow(), 2940u);
  PresentFrame(FrameBuffer, window);
  EXPECT_EQ(VirtualTimeNow(), 4410u);
  ForgetVirtualShow();
  PresentFrame(FrameBuffer, window);
  EXPECT_EQ(VirtualTimeNow(), 4410u);
}

}  // namespace
