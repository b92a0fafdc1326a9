// The position is what is being heard: looked up at the output's play cursor,
// behind the frames already handed to the output by its latency.
#include <gtest/gtest.h>

#include <set>

#include "music/music.h"
#include "music/music_support.h"

namespace {
using namespace musictest;

bool Near(uint32_t reported, uint64_t heard) {
  const uint64_t low = heard > Tolerance ? heard - Tolerance : 0;
  return reported == SongPositionAt(heard) || reported == SongPositionAt(low) ||
         reported == SongPositionAt(heard + Tolerance);
}

// Steps of uneven sizes, so that no step lines up with the marks or the rows.
constexpr uint32_t Steps[] = {1, 700, 333, 1024, 37, 4096, 2500, 95};

class MusicPositionBehindLatency : public testing::TestWithParam<uint32_t> {};

TEST_P(MusicPositionBehindLatency, IsTheAudibleRowWithinSixMilliseconds) {
  const uint32_t latency = GetParam();
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(latency);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  static int16_t audio[2 * 4096];
  uint64_t pulled = 0;
  size_t checks = 0, changes = 0;
  uint32_t previous = 0;
  for (size_t i = 0; pulled < SongFrames + latency + 20000; ++i) {
    const uint32_t step = Steps[i % (sizeof Steps / sizeof Steps[0])];
    ASSERT_TRUE(StepSoundOutput(audio, step));
    pulled += step;
    const uint64_t heard = pulled > latency ? pulled - latency : 0;
    const uint32_t position = MusicPosition(music);
    ASSERT_TRUE(Near(position, heard)) << "heard frame " << heard << " reported order " << (position & 0xFFFF)
                                       << " row " << (position >> 16) << " expected row "
                                       << (SongPositionAt(heard) >> 16);
    changes += position != previous;
    previous = position;
    ++checks;
  }
  EXPECT_GT(checks, 500u);
  EXPECT_GT(changes, 100u);
  EXPECT_EQ(previous, (63u << 16) | 2u);  // the last row stays after the end
  MusicStop(music);
}

// No latency, a card's typical 100 ms, and a whole second.
INSTANTIATE_TEST_SUITE_P(Latencies, MusicPositionBehindLatency, testing::Values(0u, 4410u, 44100u));

// Virtual time hears exactly what the stepped output reports: a lead asked for by the
// show (for the pictures of a real screen) changes nothing there.
TEST(MusicPositionLead, LeavesTheSteppedOutputAlone) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  MusicSetPositionLead(50);
  static int16_t audio[2 * 4096];
  uint64_t pulled = 0;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(StepSoundOutput(audio, 1000));
    pulled += 1000;
    ASSERT_TRUE(Near(MusicPosition(music), pulled)) << "frame " << pulled;
  }
  MusicStop(music);
}

TEST(MusicPositionScaler, RunsTheHighWordOverFourTimesTheRows) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  static int16_t audio[2 * 512];
  std::set<uint32_t> atFour, atOne;
  for (uint64_t pulled = 0; pulled < SongFrames; pulled += 512) {
    ASSERT_TRUE(StepSoundOutput(audio, 512));
    // Scaler 4 during the first order, back to 1 from the second.
    const uint32_t order = MusicPosition(music) & 0xFFFF;
    MusicSetPositionScaler(music, order == 0 ? 4 : 1);
    const uint32_t position = MusicPosition(music);
    if ((position & 0xFFFF) == 0) atFour.insert(position >> 16);
    if ((position & 0xFFFF) == 2) atOne.insert(position >> 16);
  }
  // Every quarter of every row: 0, 1, 2 ... 255.
  ASSERT_EQ(atFour.size(), 256u);
  EXPECT_EQ(*atFour.begin(), 0u);
  EXPECT_EQ(*atFour.rbegin(), 255u);
  ASSERT_EQ(atOne.size(), 64u);
  EXPECT_EQ(*atOne.rbegin(), 63u);
  MusicStop(music);
}

TEST(MusicPosition, IsZeroUntilTheMusicPlays) {
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  static int16_t audio[2 * 4096];
  ASSERT_TRUE(StepSoundOutput(audio, 4096));
  ASSERT_TRUE(StepSoundOutput(audio, 4096));
  EXPECT_EQ(MusicPosition(music), 0u);
  for (int16_t sample : audio) ASSERT_EQ(sample, 0);
  MusicPlay(music);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(StepSoundOutput(audio, 4096));
  EXPECT_EQ(MusicPosition(music), 2u << 16);  // 12288 frames of music: row 2
  MusicStop(music);
}

// A point of the music's clock that a paced frame waited for is not read again before it,
// however the lead shrinks (here the silent output, heard on the real clock, is 18 s short of
// it; the position itself stops where the music is rendered, the clock reads the same frame);
// in virtual time nothing is held, so that a capture reads what it hears.
TEST(MusicHoldPosition, ReadsNothingBeforeTheHeldPointWhileALeadIsAsked) {
  const uint64_t heldFrame = 150 * tinyxm::FramesPerRow;
  const int64_t heldNanos = static_cast<int64_t>(heldFrame * 1000000000 / 44100);  // rounded down
  WriteThreeOrderSong("temp.xm");
  UseSteppedOutput(0);
  MusicFaults faults;
  faults.openDefault = true;
  SetMusicFaults(faults);
  uint32_t music = MusicOpen("temp.xm", nullptr);
  ASSERT_STREQ(MusicOutputName(), "silent");
  MusicPlay(music);
  MusicSetPositionLead(1);
  ASSERT_LT(MusicClockNanos(music), heldNanos / 2);
  MusicHoldPositionFrom(music, heldNanos);
  EXPECT_EQ(MusicClockNanos(music), heldNanos) << "the first frame at or after the point";
  MusicHoldPositionFrom(music, heldNanos / 2);
  EXPECT_EQ(MusicClockNanos(music), heldNanos) << "an earlier point does not take the hold back";
  MusicStop(music);

  UseSteppedOutput(0);
  music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);
  MusicSetPositionLead(50);
  MusicHoldPositionFrom(music, heldNanos);
  static int16_t audio[2 * 4096];
  ASSERT_TRUE(StepSoundOutput(audio, 4096));
  EXPECT_EQ(MusicClockNanos(music), 4096 * 1000000000LL / 44100) << "virtual time reads what it hears";
  EXPECT_TRUE(Near(MusicPosition(music), 4096));
  MusicStop(music);
}

}  // namespace
