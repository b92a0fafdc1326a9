/*
 * Turns a flash-and-click recording, or a figure given as text, into the offset to subtract from
 * measurements. A folder's flashes and clicks are paired into readings, outliers around the median
 * are dropped, and the mean of the rest becomes the offset.
 */
#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "flash_finding.h"
#include "probe_recording.h"

namespace {
// Takes a copy because it sorts. The list must not be empty; an even count averages the middle
// two.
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
  // Readings 10, 11, 12 and 40 have median 11.5 and median deviation 1, so the spread is 1.4826
  // and the limit about 4.45: 40 is dropped and the offset is 11.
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
  // At least one reading is kept, since the smallest deviation never exceeds the median one, so
  // this does not divide by zero.
  reading.offsetMs = sum / static_cast<double>(kept.size());
  double squares = 0;
  for (const double value : kept) squares += (value - reading.offsetMs) * (value - reading.offsetMs);
  reading.spreadMs = std::sqrt(squares / static_cast<double>(kept.size()));
  return reading;
}

bool CalibrationSteady(const CalibrationReading& reading) {
  return reading.kept >= FewestCalibrationPairs && reading.spreadMs <= WidestCalibrationSpreadMs;
}

bool MeasureCalibration(const std::string& folder, std::vector<double>* readingsMs) {
  StereoSound sound;
  double zero = 0;
  std::vector<ScreenPicture> pictures;
  if (!ReadRawSound(folder + "/sound.raw", &sound) || !ReadRecordingClock(folder + "/sound-times.txt", &zero) ||
      !ReadScreenPictures(folder + "/screen.txt", &pictures)) {
    return false;
  }
  std::vector<int64_t> flashes;
  for (const size_t index : FindFlashes(pictures)) flashes.push_back(pictures[index].nanos);
  const std::vector<double> readings = PairFlashesWithClicks(flashes, FindClicks(sound, zero));
  // Appends, so readings already in the list stay; a failed read returns earlier and leaves it
  // unchanged.
  readingsMs->insert(readingsMs->end(), readings.begin(), readings.end());
  return true;
}

ProbeCalibration TakeCalibration(const std::string& figureOrFolder) {
  ProbeCalibration calibration;
  if (figureOrFolder.empty()) return calibration;
  char* end = nullptr;
  calibration.offsetMs = std::strtod(figureOrFolder.c_str(), &end);
  // A figure only if the whole text is a number: "12.5" is one, "12.5-run" is tried as a folder.
  calibration.taken = end != figureOrFolder.c_str() && *end == '\0';
  std::vector<double> readings;
  if (!calibration.taken && MeasureCalibration(figureOrFolder, &readings)) {
    calibration.reading = SummariseCalibration(readings);
    calibration.offsetMs = calibration.reading.offsetMs;
    calibration.taken = calibration.reading.kept > 0;
  }
  // Clears what strtod may have read from the start of a text such as "12abc".
  if (!calibration.taken) calibration.offsetMs = 0;
  return calibration;
}
