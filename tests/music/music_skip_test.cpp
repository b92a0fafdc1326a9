// A run that skips ahead: the music muted on the stepped output plays on silently
// with its position moving exactly as it does unmuted, and moves to the default
// output going on from where it got to, never heard from earlier.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "music/music.h"
#include "music/music_support.h"

namespace {
using namespace musictest;

// The positions after each step of 700 frames over order 0 and most of order 1, and whether
// any sound was made.
std::vector<uint32_t> PositionsOverTwoOrders(bool muted, bool* sounded) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicSetQuiet(music, muted);
  MusicPlay(music);
  static int16_t audio[2 * 700];
  std::vector<uint32_t> positions;
  *sounded = false;
  for (uint64_t pulled = 0; pulled < 90 * tinyxm::FramesPerRow; pulled += 700) {
    EXPECT_TRUE(StepSoundOutput(audio, 700));
    for (int16_t sample : audio) *sounded = *sounded || sample != 0;
    positions.push_back(MusicPosition(music));
  }
  MusicStop(music);
  return positions;
}

TEST(MusicSkip, MutedItPlaysOnInSilenceWithTheSamePositions) {
  bool mutedSounded = true, heardSounded = false;
  const std::vector<uint32_t> muted = PositionsOverTwoOrders(true, &mutedSounded);
  const std::vector<uint32_t> heard = PositionsOverTwoOrders(false, &heardSounded);
  EXPECT_FALSE(mutedSounded);
  EXPECT_TRUE(heardSounded);
  EXPECT_EQ(muted, heard);
  EXPECT_EQ(heard.back() & 0xFFFF, 1u) << "the steps reached order 1";
}

TEST(MusicSkip, MovedToTheDefaultOutputItGoesOnFromWhereItGotTo) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicSetQuiet(music, true);
  MusicPlay(music);
  static int16_t audio[2 * 1024];
  // Into order 1, row 10.
  const uint64_t target = 74 * tinyxm::FramesPerRow;
  for (uint64_t pulled = 0; pulled < target; pulled += 1024) ASSERT_TRUE(StepSoundOutput(audio, 1024));
  const uint32_t before = MusicPosition(music);
  ASSERT_EQ(before & 0xFFFF, 1u);
  MusicSetQuiet(music, false);
  // No sound card here or not: the silent output stands in for a missing one.
  MusicFaults faults;
  faults.openDefault = true;
  SetMusicFaults(faults);
  MusicMoveToDefaultOutput(music, nullptr);
  EXPECT_FALSE(StepSoundOutput(audio, 16)) << "the stepped output is closed";
  EXPECT_EQ(MusicPosition(music), before) << "heard from where it got to, not from the start";
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const uint32_t after = MusicPosition(music);
  EXPECT_EQ(after & 0xFFFF, 1u);
  EXPECT_GT(after >> 16, before >> 16) << "it plays on in real time";
  MusicStop(music);
}

}  // namespace
