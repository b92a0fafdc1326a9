#include "calibration.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
