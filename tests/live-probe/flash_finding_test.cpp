#include "flash_finding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t Ms = 1000000;

TEST(FlashFinding, AFlashIsARiseOfFortyAfterAQuietTenthAndAHalf) {
  struct Case {
    const char* what;
    std::vector<ScreenPicture> pictures;  // nanos, crc, brightness
    std::vector<size_t> flashes;
  } const cases[] = {
      {"a rise of 40 is a flash, 39 is not",
       {{0, 1, 10}, {100 * Ms, 2, 50}, {400 * Ms, 3, 10}, {500 * Ms, 4, 49}}, {1}},
      {"a falling picture is none", {{0, 1, 200}, {100 * Ms, 2, 10}}, {}},
      {"rises 150 ms apart are two flashes", {{0, 1, 0}, {10 * Ms, 2, 100}, {20 * Ms, 3, 0}, {160 * Ms, 4, 100}}, {1, 3}},
      // Each rise restarts the quiet: 100 ms after the last rise is still too soon.
      {"a burst of rises 100 ms apart is one flash",
       {{0, 1, 0}, {10 * Ms, 2, 100}, {50 * Ms, 3, 0}, {110 * Ms, 4, 100}, {150 * Ms, 5, 0}, {210 * Ms, 6, 100}},
       {1}},
      {"the first picture is no flash", {{0, 1, 255}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFlashes(c.pictures), c.flashes) << c.what;
}

TEST(FlashFinding, AClickIsALoudLeftSampleAfterATenthOfQuiet) {
  // Recorded frame 0 heard at 7 s. Loud samples (left channel) at frames 1000 and 1001
  // (one click), 5411 (4410 after the last loud one: not yet a new click), 9822 (4411
  // after: a new click, negative), and a loud right channel only at 20000 (none).
  StereoSound sound;
  sound.frames.assign(30000, 0);
  sound.frames[1000] = 9000;
  sound.frames[1001] = 8000;
  sound.frames[5411] = 8500;
  sound.frames[9822] = static_cast<uint16_t>(-8000);
  sound.frames[20000] = 30000u << 16;
  sound.frames[25000] = 7999;
  const std::vector<double> clicks = FindClicks(sound, 7e9);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_DOUBLE_EQ(clicks[0], 7e9 + 1000 * 1e9 / 44100);
  EXPECT_DOUBLE_EQ(clicks[1], 7e9 + 9822 * 1e9 / 44100);
}

TEST(FlashFinding, FlashesPairWithClicksWithinATenth) {
  // Flash-clicks half a second apart: the first flash 2 ms after its click, the second
  // 1.5 ms before it; a flash with no click near it gives no reading.
  const std::vector<double> readings =
      PairFlashesWithClicks({1002 * Ms, 1498500000, 3000 * Ms}, {1000.0 * Ms, 1500.0 * Ms, 2000.0 * Ms});
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_DOUBLE_EQ(readings[0], 2.0);
  EXPECT_DOUBLE_EQ(readings[1], -1.5);
}

}  // namespace
