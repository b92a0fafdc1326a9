#pragma once
// The probe's own offset, from the flash-and-click calibration: each pair of a flash seen
// and its click heard gives one reading (flash minus click). A flash the X server showed
// late or a click that the flashing thread woke late for is one stray reading: readings
// far from the rest are set aside before the offset is taken.
#include <cstddef>
#include <string>
#include <vector>

struct CalibrationReading {
  double offsetMs = 0;  // the mean of the readings kept
  double spreadMs = 0;  // their standard deviation
  size_t kept = 0, total = 0;
};

// Keeps the readings within 3 ms of their median, or within three times their spread
// about it (the median absolute deviation scaled to a standard deviation) where that is
// wider. No readings: kept 0.
CalibrationReading SummariseCalibration(const std::vector<double>& readingsMs);

// A calibration to trust has at least this many readings kept ...
constexpr size_t FewestCalibrationPairs = 10;
// ... and a spread of at most this.
constexpr double WidestCalibrationSpreadMs = 3;
bool CalibrationSteady(const CalibrationReading& reading);

// The readings (flash seen minus click heard, ms) of the probe's recording of a
// flash-and-click run in folder. False when the recording cannot be read.
bool MeasureCalibration(const std::string& folder, std::vector<double>* readingsMs);

// The calibration the analysis takes off every offset: a figure in ms already worked out,
// or the folder of a flash-and-click recording, summed up as above.
struct ProbeCalibration {
  bool taken = false;          // a figure, or a folder with at least one reading kept
  double offsetMs = 0;
  CalibrationReading reading;  // of the folder; total 0 for a figure
};
// "" for none; neither a figure nor a readable folder: not taken.
ProbeCalibration TakeCalibration(const std::string& figureOrFolder);
