#pragma once
// Which frame of the show's log a picture read from the screen is: its content's CRC
// names the frames that look like it, and the time it was seen picks one of them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct LoggedFrame {
  uint64_t number;
  int scene;
  bool hasPosition;
  uint32_t order, row;
  uint32_t crc;
  double presentedMs;
  double heardMs;  // negative: empty
};

// The log stamps a frame when its present returns; a busy display server may show the
// frame up to this long before that.
constexpr double ShownBeforeStampNanos = 16.7e6;

// withCrc: the indices into frames of every frame with the picture's CRC, in log order
// (not empty). A picture that comes back (a white flash, a still frame) is the latest of
// them presented before it was seen, or the next one when that one begins a new
// appearance of the content and was stamped at most ShownBeforeStampNanos after it.
// logStartMs: the monotonic clock (ms) of presented_ms 0; negative: unknown, and the
// first of them is taken.
size_t FrameSeenInPicture(const std::vector<LoggedFrame>& frames, const std::vector<size_t>& withCrc, double seenNanos,
                          double logStartMs);

// The frames of a log by their CRC, to find the frame a picture seen on the screen is.
struct FramesByCrc {
  const std::vector<LoggedFrame>* frames = nullptr;
  std::map<uint32_t, std::vector<size_t>> withCrc;
  double logStartMs = -1;  // as FrameSeenInPicture takes it
};
FramesByCrc IndexFramesByCrc(const std::vector<LoggedFrame>& frames, double logStartMs);
// The index of the frame a picture of that CRC seen then is; -1 when no frame has its CRC.
long FrameOfPicture(const FramesByCrc& log, uint32_t crc, double seenNanos);
