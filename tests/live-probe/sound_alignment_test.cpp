// The recording held against the capture: made-up music where no two frames are alike
// and neighbours are far apart, so that only the right alignment matches.
#include "sound_alignment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t Rate = 44100;

uint32_t Music(uint64_t k) {
  const uint32_t left = static_cast<uint32_t>((k * 7919) % 30000 + 100);
  const uint32_t right = static_cast<uint32_t>((k / 30000) * 13 % 30000 + 100);
  return left | right << 16;
}

// silence frames of silence, then music frames from..to-1.
void Append(StereoSound* sound, uint64_t silence, uint64_t from, uint64_t to) {
  sound->frames.insert(sound->frames.end(), silence, 0);
  for (uint64_t k = from; k < to; ++k) sound->frames.push_back(Music(k));
}

// The capture: 100 frames before its first sound, then 3 s of music; its music starts
// (lead-in included) at frame 40.
constexpr uint64_t CaptureFirst = 100, CaptureMusicStart = 40, Length = 3 * Rate;
StereoSound Capture() {
  StereoSound capture;
  capture.frames.assign(CaptureFirst, 0);
  for (uint64_t k = 0; k < Length; ++k) capture.frames.push_back(Music(k));
  return capture;
}

TEST(SoundAlignment, ARecordingThatMatchesThroughout) {
  StereoSound recording;
  Append(&recording, 37, 0, Length);
  recording.frames.insert(recording.frames.end(), 500, 0);  // stopped: silence to the end
  const SoundAlignment a = AlignSound(Capture(), recording, CaptureMusicStart);
  EXPECT_TRUE(a.heard);
  EXPECT_TRUE(a.matches);
  EXPECT_EQ(a.matchedFrames, Length);
  EXPECT_EQ(a.nearFrames, 0u);
  EXPECT_TRUE(a.gaps.empty());
  EXPECT_LT(a.stoppedMatchingAt, 0);
  // Capture frame 100 + k is recorded frame 37 + k.
  EXPECT_DOUBLE_EQ(RecordedFrame(a, CaptureFirst + 5000), 37 + 5000);
  EXPECT_DOUBLE_EQ(CaptureFrameAt(a, 37 + 5000), CaptureFirst + 5000);
}

TEST(SoundAlignment, AGapWhereTheStreamRanDryAndMusicWasSkipped) {
  // One second of music, then 500 frames of silence, then the music again but 200 frames
  // further on than where it stopped.
  StereoSound recording;
  Append(&recording, 37, 0, Rate);
  Append(&recording, 500, Rate + 200, Length);
  const SoundAlignment a = AlignSound(Capture(), recording, CaptureMusicStart);
  EXPECT_TRUE(a.heard);
  EXPECT_TRUE(a.matches);
  ASSERT_EQ(a.gaps.size(), 1u);
  // The gap comes where capture frame 100 + 44100 was due: (100 + 44100 - 40) / 44100 s into the music.
  EXPECT_DOUBLE_EQ(a.gaps[0].musicSeconds, (100.0 + 44100 - 40) / 44100);
  EXPECT_EQ(a.gaps[0].silentFrames, 500u);
  EXPECT_EQ(a.gaps[0].lostFrames, 200);
  // Before the gap a capture frame is recorded 63 frames earlier; after it 237 frames
  // later (500 of silence less 200 skipped, from -63). The walk takes up the music again
  // 2048 frames (8 blocks of 256) past where it stopped matching.
  const uint64_t stop = CaptureFirst + Rate, resumed = stop + 2048;
  ASSERT_EQ(a.shifts.size(), 2u);
  EXPECT_EQ(a.shifts[1].first, resumed);
  EXPECT_EQ(a.shifts[1].second, 237);
  EXPECT_DOUBLE_EQ(RecordedFrame(a, stop - 1), static_cast<double>(stop - 1 - 63));
  EXPECT_DOUBLE_EQ(RecordedFrame(a, resumed), static_cast<double>(resumed + 237));
  EXPECT_DOUBLE_EQ(RecordedFrame(a, Length), static_cast<double>(Length + 237));
  EXPECT_DOUBLE_EQ(CaptureFrameAt(a, static_cast<double>(resumed + 237 + 10)), static_cast<double>(resumed + 10));
  EXPECT_EQ(a.matchedFrames, Rate + (CaptureFirst + Length - resumed));
}

TEST(SoundAlignment, RoundingStepsSilenceAndMusicOfAnotherSong) {
  // A step of 2 in a sample is the same sound; 3 is not.
  EXPECT_TRUE(NearlySameFrame(Music(9), Music(9) + 2));
  EXPECT_TRUE(NearlySameFrame(Music(9), Music(9) - (2u << 16)));
  EXPECT_FALSE(NearlySameFrame(Music(9), Music(9) + 3));
  EXPECT_FALSE(NearlySameFrame(Music(9), Music(9) + (3u << 16)));

  StereoSound nearly;
  Append(&nearly, 10, 0, Length);
  for (uint64_t k = 1000; k < 1010; ++k) nearly.frames[10 + k] += 1;
  const SoundAlignment nearAlignment = AlignSound(Capture(), nearly, CaptureMusicStart);
  EXPECT_TRUE(nearAlignment.matches);
  EXPECT_EQ(nearAlignment.nearFrames, 10u);

  StereoSound silent;
  silent.frames.assign(Length, 0);
  EXPECT_FALSE(AlignSound(Capture(), silent, CaptureMusicStart).heard);
  EXPECT_FALSE(AlignSound(Capture(), silent, CaptureMusicStart).matches);

  // Half a second of the right music, then music the capture does not hold.
  StereoSound other;
  Append(&other, 10, 0, Rate / 2);
  Append(&other, 0, 1000000, 1000000 + 2 * Rate);
  const SoundAlignment otherAlignment = AlignSound(Capture(), other, CaptureMusicStart);
  EXPECT_TRUE(otherAlignment.heard);
  EXPECT_FALSE(otherAlignment.matches);
  EXPECT_DOUBLE_EQ(otherAlignment.stoppedMatchingAt, (100.0 + 22050 - 40) / 44100);
}

}  // namespace
