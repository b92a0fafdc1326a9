#include "frame_matching.h"

size_t FrameSeenInPicture(const std::vector<LogFrame>& frames, const std::vector<size_t>& withCrc, double seenNanos,
                          double logStartMs) {
  size_t chosen = withCrc.front();
  if (logStartMs < 0) return chosen;
  for (const size_t k : withCrc) {
    const double stamped = (logStartMs + frames[k].presentedMs) * 1e6;
    const bool newAppearance = k == 0 || frames[k - 1].crc != frames[k].crc;
    if (stamped <= seenNanos || (newAppearance && stamped <= seenNanos + ShownBeforeStampNanos)) chosen = k;
  }
  return chosen;
}
