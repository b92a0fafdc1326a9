/*
 * Turns the finished figures of a probe run into text, once as a report for people and once as
 * name and value lines for scripts. Both public functions only read the figures and append to a
 * local string through Add, while small helpers derive the offsets and their magnitudes. The two
 * texts are built separately, so a figure changed in one has to be changed in the other to keep
 * them in agreement. Figures that rest on measurements are guarded by emptiness checks, because
 * the helpers that divide or take a maximum need at least one value.
 */
#include "probe_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "probe_statistics.h"

namespace {
// The attribute lets the compiler check the arguments against the format, which is parameter 2
// with its values from parameter 3 on. One call adds at most 511 characters; vsnprintf cuts off
// anything longer, so long passages are split over several calls.
[[gnu::format(printf, 2, 3)]] void Add(std::string* text, const char* format, ...) {
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  *text += line;
}

// Offsets of opposite sign would cancel out in a percentile or a maximum: -20 and +5 ms have the
// worst magnitude 20, not 5.
std::vector<double> Magnitudes(const std::vector<double>& values) {
  std::vector<double> magnitudes;
  for (const double value : values) magnitudes.push_back(std::fabs(value));
  return magnitudes;
}

std::vector<double> Offsets(const FlashOffsets& flashes) {
  std::vector<double> offsets;
  for (const FlashOffset& flash : flashes.measured) offsets.push_back(flash.offsetMs);
  return offsets;
}

// Needs at least one value, since it divides by the count; both callers test for empty offsets
// first. A magnitude of exactly OneFrameMs counts as within, so 3.0, 16.7, 20.0 and 8.0 give 75
// percent.
double WithinOneFramePercent(const std::vector<double>& magnitudes) {
  return 100.0 * static_cast<double>(std::count_if(magnitudes.begin(), magnitudes.end(),
                                                   [](double m) { return m <= OneFrameMs; })) /
         static_cast<double>(magnitudes.size());
}

void AddSound(std::string* text, const SoundAlignment& sound) {
  *text += "sound: ";
  // With nothing heard there was no walk along the music, so the matched time and the gaps would
  // mean nothing.
  if (!sound.heard) {
    *text += "NOT HEARD: the recording is silent\n";
    return;
  }
  Add(text, "%s the capture's WAV sample for sample over %.1f s of music; ", sound.matches ? "matches" : "DOES NOT MATCH",
      static_cast<double>(sound.matchedFrames) / SoundRate);
  if (sound.gaps.empty()) {
    *text += "gaps: none\n";
  } else {
    Add(text, "gaps: %zu\n", sound.gaps.size());
    for (const SoundGap& gap : sound.gaps) {
      // Frames become milliseconds by 1000 / SoundRate: 2205 silent frames print as 50.0 ms.
      Add(text, "  gap of %.1f ms (%llu frames of silence) %.2f s into the music", gap.silentFrames * 1000.0 / SoundRate,
          static_cast<unsigned long long>(gap.silentFrames), gap.musicSeconds);
      if (gap.lostFrames != 0) Add(text, "; %.1f ms of music skipped", static_cast<double>(gap.lostFrames) * 1000.0 / SoundRate);
      *text += "\n";
    }
  }
  if (sound.nearFrames > 0) {
    Add(text, "  %llu frames of it differ by a rounding step (at most 2 in a sample)\n",
        static_cast<unsigned long long>(sound.nearFrames));
  }
  // Negative means the recording did not stop matching; 0 is a valid time, the very start of the
  // music.
  if (sound.stoppedMatchingAt >= 0) Add(text, "  the recording stops matching %.2f s into the music\n", sound.stoppedMatchingAt);
}

void AddCalibration(std::string* text, const ProbeCalibration& calibration) {
  // A calibration can be taken without any flash-clicks behind it in the reading; then there is no
  // spread or kept count to print, only the offset.
  if (calibration.taken && calibration.reading.total == 0) {
    Add(text, "probe calibration: %+.1f ms taken off every offset\n", calibration.offsetMs);
  } else if (calibration.taken) {
    Add(text, "probe calibration: a flash and a click at the same instant read %+.1f ms (spread %.1f ms, %zu of %zu "
        "flash-clicks kept)\n", calibration.offsetMs, calibration.reading.spreadMs, calibration.reading.kept,
        calibration.reading.total);
  } else {
    *text += "probe calibration: none (offsets below are uncorrected)\n";
  }
}

void AddIntervals(std::string* text, const std::vector<SceneIntervals>& scenes) {
  *text += "frame intervals (ms) per scene, from the frame log:\n";
  *text += "  scene  frames  pacing   median   within +-2 ms   late\n";
  for (const SceneIntervals& s : scenes) {
    char pacing[16];
    // A budget of 0 marks a scene without pacing of its own, which has no target in milliseconds
    // to show.
    if (s.budgetMs != 0) {
      std::snprintf(pacing, sizeof pacing, "%.0f ms", s.targetMs);
    } else {
      std::snprintf(pacing, sizeof pacing, "refresh");
    }
    // A scene of n frames has n - 1 intervals between them, so 95 intervals within the tolerance
    // out of 101 frames print as 95.0 %.
    Add(text, "  %5d  %6zu  %-7s  %6.1f   %5.1f %%          %u\n", s.scene, s.frames, pacing, s.medianMs,
        100.0 * s.within / static_cast<double>(s.frames - 1), s.late);
  }
  Add(text, "  late paced frames (past their budget + 2 ms): %u\n", LatePacedFrames(scenes));
}

void AddFlashDetail(std::string* text, const FlashOffsets& flashes) {
  for (const FlashOffset& f : flashes.measured) {
    Add(text, "  flash: scene %d order %u row %u, row at %.1f ms of music, heard_ms of its frame %.0f, offset %+.1f ms\n",
        f.scene, f.order, f.row, f.rowMs, f.heardMs, f.offsetMs);
  }
}
}  // namespace

// The order of the calls is the order of the report. The flash details come before the calibration
// line, and the offsets they list are the same ones the A/V line sums up further down.
std::string ProbeReport(const ProbeFigures& figures, bool detail) {
  std::string text;
  AddSound(&text, figures.sound);
  if (detail) AddFlashDetail(&text, figures.flashes);
  AddCalibration(&text, figures.calibration);
  Add(&text, "pictures read from the screen: %zu, %zu of them frames of the log\n", figures.pictures, figures.picturesInLog);
  const std::vector<double> offsets = Offsets(figures.flashes);
  // Keeps empty lists away from max_element, whose result could not be dereferenced, and from the
  // division in WithinOneFramePercent.
  if (offsets.empty()) {
    Add(&text, "A/V offset: no flash measured (%zu flashes seen, %zu not found in the log)\n", figures.flashesSeen,
        figures.flashes.notInLog);
  } else {
    const std::vector<double> magnitudes = Magnitudes(offsets);
    // The median keeps the sign, to show which side leads, while the other figures use magnitudes.
    // Offsets of -20, 5 and 10 ms give a median of +5.0, a 95th percentile of 20.0 and a worst of
    // 20.0.
    Add(&text, "A/V offset (flash on screen minus first sound of its row): %zu flashes, median %+.1f ms, "
        "95th percentile of |offset| %.1f ms, worst %.1f ms; within one 60 Hz frame: %.0f %%\n",
        offsets.size(), Median(offsets), Percentile(magnitudes, 0.95),
        *std::max_element(magnitudes.begin(), magnitudes.end()), WithinOneFramePercent(magnitudes));
  }
  if (figures.logClockKnown && !figures.presentedToShownMs.empty()) {
    Add(&text, "presented to shown: median %.1f ms, 95th percentile %.1f ms (%zu frames)\n",
        Median(figures.presentedToShownMs), Percentile(figures.presentedToShownMs, 0.95), figures.presentedToShownMs.size());
  }
  // These errors can fall on either side of zero, hence the magnitudes for the percentile; the
  // delays above are summed up as they are.
  if (figures.logClockKnown && !figures.heardErrorsMs.empty()) {
    Add(&text, "heard_ms of the log minus the music heard then: median %+.1f ms, 95th percentile of |error| %.1f ms\n",
        Median(figures.heardErrorsMs), Percentile(Magnitudes(figures.heardErrorsMs), 0.95));
  }
  AddIntervals(&text, figures.intervals);
  return text;
}

// Lines whose figure does not exist are left out rather than printed as NaN or a placeholder, so a
// reader has to look values up by name and not by line number.
std::string ProbeSummary(const ProbeFigures& figures) {
  std::string text;
  const SoundAlignment& sound = figures.sound;
  // A match is reported only together with sound that was heard, and both flags are written as 0
  // or 1.
  Add(&text, "sound_heard %d\nsound_matches %d\n", sound.heard ? 1 : 0, sound.heard && sound.matches ? 1 : 0);
  Add(&text, "sound_matched_s %.1f\nsound_gaps %zu\n", static_cast<double>(sound.matchedFrames) / SoundRate, sound.gaps.size());
  if (sound.stoppedMatchingAt >= 0) Add(&text, "sound_stopped_matching_s %.2f\n", sound.stoppedMatchingAt);
  if (figures.calibration.taken) Add(&text, "calibration_ms %.2f\n", figures.calibration.offsetMs);
  Add(&text, "pictures %zu\npictures_in_log %zu\n", figures.pictures, figures.picturesInLog);
  Add(&text, "flashes_seen %zu\nflashes_not_in_log %zu\nflashes_measured %zu\n", figures.flashesSeen,
      figures.flashes.notInLog, figures.flashes.measured.size());
  const std::vector<double> offsets = Offsets(figures.flashes);
  // The same guard as in the report: without a measured flash the four av_ lines are missing.
  if (!offsets.empty()) {
    const std::vector<double> magnitudes = Magnitudes(offsets);
    Add(&text, "av_median_ms %.1f\nav_p95_abs_ms %.1f\nav_worst_abs_ms %.1f\nav_within_frame_percent %.0f\n",
        Median(offsets), Percentile(magnitudes, 0.95), *std::max_element(magnitudes.begin(), magnitudes.end()),
        WithinOneFramePercent(magnitudes));
  }
  if (figures.logClockKnown && !figures.presentedToShownMs.empty()) {
    Add(&text, "presented_to_shown_median_ms %.1f\npresented_to_shown_p95_ms %.1f\n", Median(figures.presentedToShownMs),
        Percentile(figures.presentedToShownMs, 0.95));
  }
  if (figures.logClockKnown && !figures.heardErrorsMs.empty()) {
    Add(&text, "heard_error_median_ms %.1f\nheard_error_p95_abs_ms %.1f\n", Median(figures.heardErrorsMs),
        Percentile(Magnitudes(figures.heardErrorsMs), 0.95));
  }
  Add(&text, "late_paced_frames %u\n", LatePacedFrames(figures.intervals));
  return text;
}
