// The heard (frame, time) pair handed from a sound thread to the show: read whole while
// the writer goes on, never a frame of one report with the time of another, never
// going back. Run under ThreadSanitizer too (./vesper.sh test), which reports any
// access the two threads make without the ordering the memory model needs.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "music/heard_report.h"

namespace {

TEST(HeardReport, NothingBeforeTheFirstReport) {
  static HeardChannel channel;
  ClearHeard(&channel);
  HeardReport report{1, 1};
  EXPECT_FALSE(ReadHeard(&channel, &report));
  PublishHeard(&channel, 44100, 1000000000);
  ASSERT_TRUE(ReadHeard(&channel, &report));
  EXPECT_EQ(report.frame, 44100u);
  EXPECT_EQ(report.nanos, 1000000000);
}

TEST(HeardReport, EveryPairReadWhileAThreadWritesIsOneReport) {
  static HeardChannel channel;
  ClearHeard(&channel);
  std::atomic<bool> done{false};
  std::atomic<uint64_t> written{0};
  // Report n carries frame n and time 3n + 7: a torn pair breaks that.
  std::thread writer([&] {
    uint64_t n = 0;
    while (!done.load(std::memory_order_relaxed)) {
      ++n;
      PublishHeard(&channel, n, static_cast<int64_t>(3 * n + 7));
    }
    written.store(n);
  });
  uint64_t reads = 0, torn = 0, backwards = 0, last = 0;
  while (reads < 200000) {
    HeardReport report{};
    if (!ReadHeard(&channel, &report)) continue;
    ++reads;
    if (report.nanos != static_cast<int64_t>(3 * report.frame + 7)) ++torn;
    if (report.frame < last) ++backwards;
    last = report.frame;
  }
  done.store(true);
  writer.join();
  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(backwards, 0u);
  HeardReport report{};
  ASSERT_TRUE(ReadHeard(&channel, &report));
  EXPECT_EQ(report.frame, written.load());
}

}  // namespace
