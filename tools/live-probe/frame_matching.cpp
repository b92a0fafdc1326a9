/*
 * Indexes the log's frames by CRC, then picks among frames that look alike by the time the picture
 * was seen.
 */
#include "frame_matching.h"

size_t FrameSeenInPicture(const std::vector<LoggedFrame>& frames, const std::vector<size_t>& withCrc, double seenNanos,
                          double logStartMs) {
  size_t chosen = withCrc.front();
  if (logStartMs < 0) return chosen;
  for (const size_t k : withCrc) {
    const double stamped = (logStartMs + frames[k].presentedMs) * 1e6;
    const bool newAppearance = k == 0 || frames[k - 1].crc != frames[k].crc;
    // For a picture seen at 1000 ms, a new appearance stamped 1010 still fits; a repeat stamped
    // 1010 does not.
    if (stamped <= seenNanos || (newAppearance && stamped <= seenNanos + ShownBeforeStampNanos)) chosen = k;
  }
  return chosen;
}

FramesByCrc IndexFramesByCrc(const std::vector<LoggedFrame>& frames, double logStartMs) {
  FramesByCrc log;
  // The index points at the caller's vector, which must outlive it.
  log.frames = &frames;
  log.logStartMs = logStartMs;
  // Rising k keeps each list in log order, so the last fitting frame is the latest.
  for (size_t k = 0; k < frames.size(); ++k) log.withCrc[frames[k].crc].push_back(k);
  return log;
}

long FrameOfPicture(const FramesByCrc& log, uint32_t crc, double seenNanos) {
  const auto found = log.withCrc.find(crc);
  if (found == log.withCrc.end()) return -1;
  return static_cast<long>(FrameSeenInPicture(*log.frames, found->second, seenNanos, log.logStartMs));
}
