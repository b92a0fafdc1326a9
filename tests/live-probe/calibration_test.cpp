#include "calibration.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(Calibration, AStrayReadingIsSetAsideAndTheRestAveraged) {
  // Ten readings about +2 ms (the screen read every 2 ms) and one flash seen 23 ms late.
  const CalibrationReading reading = SummariseCalibration({2, 2.5, 1.5, 2, 3, 1, 2, 2.5, 1.5, 2, 25});
  EXPECT_EQ(reading.total, 11u);
  EXPECT_EQ(reading.kept, 10u);
  EXPECT_DOUBLE_EQ(reading.offsetMs, 2.0);
  EXPECT_NEAR(reading.spreadMs, std::sqrt(0.3), 1e-12);
  EXPECT_TRUE(CalibrationSteady(reading));
}

TEST(Calibration, ReadingsThatDisagreeOrAreTooFewAreNotSteady) {
  struct Case {
    const char* what;
    std::vector<double> readings;
    size_t kept;
    double offsetMs, spreadMs;
  } const cases[] = {
      // Half of them 23 ms off: nothing stands out as stray, and the spread shows it.
      {"two camps", {2, 2, 2, 2, 2, 2, 25, 25, 25, 25, 25, 25}, 12, 13.5, 11.5},
      {"five flash-clicks", {2, 2, 2, 2, 2}, 5, 2, 0},
      {"none", {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const CalibrationReading reading = SummariseCalibration(c.readings);
    EXPECT_EQ(reading.kept, c.kept) << c.what;
    if (c.kept > 0) {
      EXPECT_DOUBLE_EQ(reading.offsetMs, c.offsetMs) << c.what;
      EXPECT_DOUBLE_EQ(reading.spreadMs, c.spreadMs) << c.what;
    }
    EXPECT_FALSE(CalibrationSteady(reading)) << c.what;
  }
}

TEST(Calibration, AFigureOrAFlashAndClickRecording) {
  const ProbeCalibration figure = TakeCalibration("+1.9");
  EXPECT_TRUE(figure.taken);
  EXPECT_DOUBLE_EQ(figure.offsetMs, 1.9);
  EXPECT_EQ(figure.reading.total, 0u);
  EXPECT_FALSE(TakeCalibration("").taken);
  const ProbeCalibration missing = TakeCalibration("no-such-folder");
  EXPECT_FALSE(missing.taken);
  EXPECT_DOUBLE_EQ(missing.offsetMs, 0);

  // A recording: frame 0 heard at 7 s; clicks at frames 44100 and 66150 (8 s and 8.5 s);
  // the window turned white 2 ms after the first and 1 ms after the second.
  ASSERT_TRUE(mkdir("flash-click", 0700) == 0 || errno == EEXIST);
  std::ofstream("flash-click/sound-times.txt") << "132300 10000000000 0\n";
  std::vector<uint32_t> frames(88200, 0);
  frames[44100] = 20000;
  frames[66150] = 20000;
  std::ofstream("flash-click/sound.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * 4));
  std::ofstream("flash-click/screen.txt") << "7000000000 1 0\n8002000000 2 255\n8200000000 1 0\n8501000000 2 255\n";
  std::vector<double> readings;
  ASSERT_TRUE(MeasureCalibration("flash-click", &readings));
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_NEAR(readings[0], 2, 1e-6);
  EXPECT_NEAR(readings[1], 1, 1e-6);
  const ProbeCalibration recorded = TakeCalibration("flash-click");
  EXPECT_TRUE(recorded.taken);
  EXPECT_NEAR(recorded.offsetMs, 1.5, 1e-6);
  EXPECT_EQ(recorded.reading.kept, 2u);
  EXPECT_FALSE(CalibrationSteady(recorded.reading));  // two flash-clicks are too few to trust
}

}  // namespace
