#pragma once
// The probe's analysis of one live run: the recorded sound against the capture's WAV
// of the same datafile (gaps), every flash of the show against the first sound of its
// row (the A/V offset, less the probe's own offset measured on the flash-and-click
// calibration), and the frame intervals of each scene from the show's frame log.
// Its parts: probe_recording (the probe's files), frame_log_reading, module_timeline,
// sound_alignment, flash_finding, calibration, av_offsets, frame_intervals, probe_report.
#include <string>

struct ProbeAnalysisSettings {
  std::string run;          // the probe's folder of the show's run
  std::string calibration;  // the probe's offset in ms, or its folder of a flash-and-click run ("" when none)
  std::string log;          // vesper --log
  std::string wav;          // vesper-capture --wav of the same datafile
  std::string module;       // the module the datafile holds
  std::string summary;      // where to write the summary for scripts ("" when none)
  double refreshHz = 60;
  double logStartMs = -1;   // the monotonic clock (ms) of the log's presented_ms 0; negative: unknown
  bool detail = false;      // print every flash measured
};

// Prints the report (and writes the summary); returns 0 when the sound was heard and
// matches the capture, 1 when it was not heard or does not match, 2 when a file cannot
// be read or the summary cannot be written.
int AnalyseLiveRun(const ProbeAnalysisSettings& settings);
