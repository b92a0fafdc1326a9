#pragma once
// What the analysis of a live run prints: a report for people, and a summary of the same
// figures for scripts (./vesper.sh live-check reads it), one "name value" a line:
//   sound_heard 0|1            sound_matches 0|1         sound_matched_s S
//   sound_gaps N               sound_stopped_matching_s S (only when it did)
//   calibration_ms MS          (only when one was taken off)
//   pictures N                 pictures_in_log N
//   flashes_seen N             flashes_not_in_log N      flashes_measured N
//   av_median_ms MS            av_p95_abs_ms MS          av_worst_abs_ms MS
//   av_within_frame_percent P  (the av_ lines only when a flash was measured)
//   presented_to_shown_median_ms MS   presented_to_shown_p95_ms MS
//   heard_error_median_ms MS          heard_error_p95_abs_ms MS   (when the log's clock is known)
//   late_paced_frames N
#include <cstddef>
#include <string>
#include <vector>

#include "av_offsets.h"
#include "calibration.h"
#include "frame_intervals.h"
#include "sound_alignment.h"

struct ProbeFigures {
  SoundAlignment sound;
  ProbeCalibration calibration;
  size_t pictures = 0, picturesInLog = 0;
  size_t flashesSeen = 0;
  FlashOffsets flashes;
  bool logClockKnown = false;  // the two below were measured
  std::vector<double> presentedToShownMs, heardErrorsMs;
  std::vector<SceneIntervals> intervals;
};

// A flash within one 60 Hz frame of its sound is this close.
constexpr double OneFrameMs = 16.7;

// The report's lines: the sound, each measured flash when detail is asked for, the
// calibration, the pictures, the A/V offset, the delays, the frame intervals per scene.
std::string ProbeReport(const ProbeFigures& figures, bool detail);
std::string ProbeSummary(const ProbeFigures& figures);
