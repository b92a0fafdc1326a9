#pragma once
// The probe's analysis of one live run: the recorded sound against the capture's WAV
// of the same datafile (gaps), every flash of the show against the first sound of its
// row (the A/V offset, less the probe's own offset measured on the flash-and-click
// calibration), and the frame intervals of each scene from the show's frame log.
#include <string>
#include <vector>

struct ProbeAnalysisSettings {
  std::string run;          // the probe's folder of the show's run
  std::string calibration;  // the probe's offset in ms, or its folder of a flash-and-click run ("" when none)
  std::string log;          // vesper --log
  std::string wav;          // vesper-capture --wav of the same datafile
  std::string module;       // the module the datafile holds
  double refreshHz = 60;
  double logStartMs = -1;   // the monotonic clock (ms) of the log's presented_ms 0; negative: unknown
};

// Prints the summary; returns 0 when the sound was heard and matches the capture, 1
// when it was not heard or does not match, 2 when a file cannot be read.
int AnalyseLiveRun(const ProbeAnalysisSettings& settings);

// The readings (flash seen minus click heard, ms) of the probe's recording of a
// flash-and-click run in folder. False when the recording cannot be read.
bool MeasureCalibration(const std::string& folder, std::vector<double>* readingsMs);
