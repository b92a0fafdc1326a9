/*
 * Checks which logged frame a screen picture is taken for when the same content comes up more than
 * once. Log() supplies the frames, SeenAtMs turns a moment on the log's scale into the nanoseconds
 * a picture carries, and FrameSeenInPicture picks one of the candidate indexes by that time.
 */
#include "frame_matching.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A log of 17 ms frames from presented_ms 100: content A (frames 0-1), B (2), A again
// (3-4, a flash that comes back), B (5). The log's clock starts at 1000 ms.
constexpr double LogStartMs = 1000;
std::vector<LoggedFrame> Log() {
  const uint32_t a = 0xAAAA, b = 0xBBBB;
  const uint32_t crcs[] = {a, a, b, a, a, b};
  std::vector<LoggedFrame> frames;
  for (uint64_t k = 0; k < 6; ++k) {
    frames.push_back(LoggedFrame{k, 5, true, 8, static_cast<uint32_t>(k), crcs[k], 100.0 + 17.0 * static_cast<double>(k), 0});
  }
  return frames;
}
double SeenAtMs(double presentedMs) { return (LogStartMs + presentedMs) * 1e6; }

TEST(FrameMatching, APictureIsTheFrameOfItsContentOnScreenWhenSeen) {
  const std::vector<LoggedFrame> frames = Log();
  // Indexes of content A in Log(); they must follow its crcs array if that changes.
  const std::vector<size_t> withA = {0, 1, 3, 4};
  struct Case {
    double seenMs;  // on the log's presented_ms scale
    size_t frame;
    const char* why;
  } const cases[] = {
      {101, 0, "just after the first A was presented"},
      {120, 1, "A still on screen: the latest A presented before"},
      {152, 3, "A came back: its second appearance, not the first"},
      {145, 3, "shown 6 ms before its present returned: the new appearance"},
      {130, 1, "before B was presented and 21 ms before the new A: still the old one"},
      {160, 3, "one refresh inside the second run: its first frame stays the match"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameSeenInPicture(frames, withA, SeenAtMs(c.seenMs), LogStartMs), c.frame) << c.why;
  }
}

TEST(FrameMatching, WithoutTheLogsClockTheFirstFrameOfTheContentIsTaken) {
  const std::vector<LoggedFrame> frames = Log();
  // Both B frames, at 134 and 185 ms, lie before 200, so the time alone would not single out frame
  // 2; the -1 says the log's start is unknown.
  EXPECT_EQ(FrameSeenInPicture(frames, {2, 5}, SeenAtMs(200), -1), 2u);
}

}  // namespace
