// The analysis's report for people and its summary for scripts, from made-up figures.
#include "probe_report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The three tests share these figures, so a number changed here must be followed through the
// expected summary and report texts.
ProbeFigures Figures() {
  ProbeFigures figures;
  figures.sound.heard = true;
  figures.sound.matches = true;
  figures.sound.matchedFrames = 441000;  // 10 s
  // 441 frames of silence (10 ms) 2.5 s into the music, 220.5 frames... 5 ms of music lost.
  figures.sound.gaps = {SoundGap{2.5, 441, 220}};
  figures.calibration.taken = true;
  // The flash offsets below already have this taken off: the report prints -5.0 for the flash of
  // -5.0 and does not subtract 1.9 again.
  figures.calibration.offsetMs = 1.9;
  figures.pictures = 100;
  figures.picturesInLog = 90;
  figures.flashesSeen = 5;
  figures.flashes.notInLog = 1;
  // Four flashes: +3, -5, +20 and +4 ms.
  for (const double offset : {3.0, -5.0, 20.0, 4.0}) figures.flashes.measured.push_back(FlashOffset{4, 7, 0, 0, 0, offset});
  figures.logClockKnown = true;
  figures.presentedToShownMs = {1, 2, 3};
  // By size these are 2, 3 and 4, so the 95th percentile of |error| is 4.0, while the median keeps
  // its sign: -2.0.
  figures.heardErrorsMs = {-3, -2, 4};
  // Eleven frames have ten intervals between them, so 9 within gives 90.0 %. A budget of 0 marks a
  // scene that is not paced: the report shows "refresh" for it, and its 2 late frames stay out of
  // the late paced total of 1.
  figures.intervals = {SceneIntervals{7, 11, 25, 25, 25.5, 9, 1}, SceneIntervals{1, 5, 0, 16.7, 16.7, 4, 2}};
  return figures;
}

TEST(ProbeReport, TheSummaryGivesTheFiguresAsNumbers) {
  // The whole text is compared, so names, order and decimals are all fixed here. 441000 frames at
  // 44100 a second give the 10.0 s.
  EXPECT_EQ(ProbeSummary(Figures()),
            "sound_heard 1\n"
            "sound_matches 1\n"
            "sound_matched_s 10.0\n"
            "sound_gaps 1\n"
            "calibration_ms 1.90\n"
            "pictures 100\n"
            "pictures_in_log 90\n"
            "flashes_seen 5\n"
            "flashes_not_in_log 1\n"
            "flashes_measured 4\n"
            // Sorted -5, 3, 4, 20: the median is the upper middle one; of |offset| 3, 4,
            // 5, 20 the 95th percentile is the fourth; three of four within 16.7 ms.
            "av_median_ms 4.0\n"
            "av_p95_abs_ms 20.0\n"
            "av_worst_abs_ms 20.0\n"
            "av_within_frame_percent 75\n"
            "presented_to_shown_median_ms 2.0\n"
            "presented_to_shown_p95_ms 3.0\n"
            "heard_error_median_ms -2.0\n"
            "heard_error_p95_abs_ms 4.0\n"
            "late_paced_frames 1\n");
}

TEST(ProbeReport, WhatWasNotMeasuredIsLeftOut) {
  ProbeFigures figures = Figures();
  figures.sound = SoundAlignment{};
  figures.calibration = ProbeCalibration{};
  // flashesSeen 5 and notInLog 1 are kept, and the report still gives both when no offset was
  // measured.
  figures.flashes.measured.clear();
  // The delays and heard errors stay filled; this flag alone must keep their lines out of the
  // summary.
  figures.logClockKnown = false;
  const std::string summary = ProbeSummary(figures);
  EXPECT_NE(summary.find("sound_heard 0\nsound_matches 0\n"), std::string::npos) << summary;
  for (const char* absent : {"calibration_ms", "av_", "presented_to_shown", "heard_error"}) {
    EXPECT_EQ(summary.find(absent), std::string::npos) << absent;
  }
  const std::string report = ProbeReport(figures, false);
  EXPECT_NE(report.find("sound: NOT HEARD: the recording is silent\n"), std::string::npos) << report;
  EXPECT_NE(report.find("probe calibration: none (offsets below are uncorrected)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("A/V offset: no flash measured (5 flashes seen, 1 not found in the log)\n"), std::string::npos);
}

TEST(ProbeReport, TheReportForPeople) {
  const std::string report = ProbeReport(Figures(), true);
  // Each text is searched for on its own, so their order in the report is not checked; only the
  // gap line must directly follow the sound line. The 220 skipped frames are 220 / 44.1 = 4.99 ms,
  // printed as 5.0.
  for (const char* line : {
           "sound: matches the capture's WAV sample for sample over 10.0 s of music; gaps: 1\n"
           "  gap of 10.0 ms (441 frames of silence) 2.50 s into the music; 5.0 ms of music skipped\n",
           "  flash: scene 4 order 7 row 0, row at 0.0 ms of music, heard_ms of its frame 0, offset -5.0 ms\n",
           "probe calibration: +1.9 ms taken off every offset\n",
           "pictures read from the screen: 100, 90 of them frames of the log\n",
           "A/V offset (flash on screen minus first sound of its row): 4 flashes, median +4.0 ms, 95th percentile of "
           "|offset| 20.0 ms, worst 20.0 ms; within one 60 Hz frame: 75 %\n",
           "presented to shown: median 2.0 ms, 95th percentile 3.0 ms (3 frames)\n",
           "heard_ms of the log minus the music heard then: median -2.0 ms, 95th percentile of |error| 4.0 ms\n",
           "      7      11  25 ms      25.5    90.0 %          1\n",
           "      1       5  refresh    16.7   100.0 %          2\n",
           "  late paced frames (past their budget + 2 ms): 1\n"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\nin\n" << report;
  }
}

}  // namespace
