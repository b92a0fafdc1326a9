/*
 * Finds flashes in screen pictures and clicks in recorded sound, and pairs them by time. Both
 * searches remember the last event over their threshold, counted or not, so a burst counts once,
 * at its start. FindFlashes gives indices, while the pairing takes times.
 */
#include "flash_finding.h"

#include <cmath>
#include <cstdlib>

std::vector<size_t> FindFlashes(const std::vector<ScreenPicture>& pictures) {
  std::vector<size_t> flashes;
  // Halved so that subtracting it from a clock time cannot overflow.
  int64_t last = INT64_MIN / 2;
  for (size_t i = 1; i < pictures.size(); ++i) {
    if (pictures[i].brightness - pictures[i - 1].brightness < FlashRise) continue;
    if (pictures[i].nanos - last >= FlashQuietNanos) flashes.push_back(i);
    // Rises at 0, 100 and 200 ms make one flash, since each restarts the wait.
    last = pictures[i].nanos;
  }
  return flashes;
}

std::vector<double> FindClicks(const StereoSound& sound, double frameZeroNanos) {
  std::vector<double> clicks;
  size_t quietSince = 0;
  for (size_t i = 0; i < sound.frames.size(); ++i) {
    const auto left = static_cast<int16_t>(sound.frames[i] & 0xFFFF);
    if (std::abs(left) < ClickLevel) continue;
    // The first click needs no quiet before it.
    if (i - quietSince > ClickQuietFrames || clicks.empty()) {
      clicks.push_back(frameZeroNanos + static_cast<double>(i) * 1e9 / SoundRate);
    }
    quietSince = i;
  }
  return clicks;
}

std::vector<double> PairFlashesWithClicks(const std::vector<int64_t>& flashNanos, const std::vector<double>& clickNanos) {
  std::vector<double> readings;
  for (const int64_t flash : flashNanos) {
    for (const double click : clickNanos) {
      const double offset = (static_cast<double>(flash) - click) / 1e6;
      if (std::fabs(offset) < 100) readings.push_back(offset);
    }
  }
  return readings;
}
