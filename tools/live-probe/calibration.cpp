#include "calibration.h"

#include <algorithm>
#include <cmath>

namespace {
double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
}  // namespace

CalibrationReading SummariseCalibration(const std::vector<double>& readingsMs) {
  CalibrationReading reading;
  reading.total = readingsMs.size();
  if (readingsMs.empty()) return reading;
  const double median = MedianOf(readingsMs);
  std::vector<double> deviations;
  for (const double value : readingsMs) deviations.push_back(std::fabs(value - median));
  const double spread = 1.4826 * MedianOf(deviations);
  const double within = std::max(3.0, 3 * spread);
  double sum = 0;
  std::vector<double> kept;
  for (const double value : readingsMs) {
    if (std::fabs(value - median) > within) continue;
    kept.push_back(value);
    sum += value;
  }
  reading.kept = kept.size();
  reading.offsetMs = sum / static_cast<double>(kept.size());
  double squares = 0;
  for (const double value : kept) squares += (value - reading.offsetMs) * (value - reading.offsetMs);
  reading.spreadMs = std::sqrt(squares / static_cast<double>(kept.size()));
  return reading;
}

bool CalibrationSteady(const CalibrationReading& reading) {
  return reading.kept >= FewestCalibrationPairs && reading.spreadMs <= WidestCalibrationSpreadMs;
}
