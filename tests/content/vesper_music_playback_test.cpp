// The show's module through our own music layer, in virtual time: the clock the
// timeline reads walks through every order in sequence up to order 44, right on the
// frame where each order begins, and every order up to the last cue sounds without
// clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "content_support.h"
#include "music/music.h"
#include "music/virtual_time.h"

namespace {
using namespace contenttest;

struct OrderSound {
  double squares = 0;
  uint64_t samples = 0;
  int peak = 0;
  uint64_t clipped = 0;  // samples at full scale
};

struct Listening {
  uint64_t frame = 0;
  std::vector<OrderSound> orders = std::vector<OrderSound>(Orders);
};

void Listen(const int16_t* samples, uint32_t frames, void* user) {
  auto* listening = static_cast<Listening*>(user);
  for (uint32_t i = 0; i < frames; ++i, ++listening->frame) {
    const uint64_t order = listening->frame / FramesPerOrder;
    if (order >= static_cast<uint64_t>(Orders)) continue;
    OrderSound& sound = listening->orders[order];
    for (int side = 0; side < 2; ++side) {
      const int value = samples[2 * i + side];
      sound.squares += static_cast<double>(value) * value;
      sound.samples += 1;
      sound.peak = std::max(sound.peak, std::abs(value));
      sound.clipped += value >= 32767 || value <= -32767;
    }
  }
}

struct Change {
  uint64_t time;
  uint32_t order, row;
};

TEST(VesperMusic, RunsTheShowsClockThroughEveryOrderAndSounds) {
  testsupport::WriteFileBytes("temp.xm", BuiltModule());
  ResetMusic();
  Listening listening;
  VirtualTimeSettings settings;
  settings.audio = Listen;
  settings.user = &listening;
  StartVirtualTime(settings);
  const uint32_t music = MusicOpen("temp.xm", nullptr);
  MusicPlay(music);

  // Uneven steps, so that no step lines up with the rows.
  static const uint32_t Steps[] = {735, 1000, 333, 2048};
  constexpr uint32_t LongestStep = 2048;
  std::vector<Change> changes;
  MusicProgress progress{};
  for (size_t i = 0; !progress.ended && VirtualTimeNow() < SongFrames + 44100; ++i) {
    AdvanceVirtualTime(Steps[i % 4]);
    const uint32_t position = MusicPosition(music);
    const Change change{VirtualTimeNow(), position & 0xFFFF, position >> 16};
    if (changes.empty() || changes.back().order != change.order || changes.back().row != change.row) {
      changes.push_back(change);
    }
    progress = MusicProgressSoFar(music);
  }
  MusicStop(music);
  StopVirtualTime();

  ASSERT_TRUE(progress.ended);
  EXPECT_EQ(progress.lengthFrames, SongFrames);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front().order, 0u);
  EXPECT_EQ(changes.back().order, static_cast<uint32_t>(Orders - 1));
  EXPECT_EQ(changes.back().row, static_cast<uint32_t>(Rows - 1));
  uint32_t ordersSeen = 1;
  for (size_t i = 1; i < changes.size(); ++i) {
    const Change& before = changes[i - 1];
    const Change& now = changes[i];
    if (now.order == before.order) {
      ASSERT_GT(now.row, before.row) << "at frame " << now.time;
      continue;
    }
    // A new order: the next one, reported by the first reading after its first frame.
    ASSERT_EQ(now.order, before.order + 1) << "at frame " << now.time;
    const uint64_t begins = now.order * FramesPerOrder;
    EXPECT_GT(now.time, begins) << "order " << now.order;
    EXPECT_LE(now.time, begins + LongestStep) << "order " << now.order;
    ++ordersSeen;
  }
  EXPECT_EQ(ordersSeen, static_cast<uint32_t>(Orders));

  // Up to the switch-off (order 43) every order is well above silence; order 44
  // only lets the last notes go. Nothing reaches full scale.
  for (int order = 0; order < Orders; ++order) {
    const OrderSound& sound = listening.orders[order];
    ASSERT_GT(sound.samples, 0u) << "order " << order;
    const double rms = std::sqrt(sound.squares / static_cast<double>(sound.samples)) / 32768.0;
    if (order < Orders - 1) {
      EXPECT_GT(rms, 0.02) << "order " << order << " is almost silent";
      EXPECT_GT(sound.peak, 4000) << "order " << order;
    }
    EXPECT_EQ(sound.clipped, 0u) << "order " << order;
    EXPECT_LT(sound.peak, 30000) << "order " << order;
  }
}

}  // namespace
