#pragma once
// The recorded sound held against the capture's sound of the same datafile, sample for
// sample: where the recording matches, where the stream ran dry (the server played
// silence and may have skipped a little music when it came back), and from that, which
// recorded frame holds a given frame of the capture, and the other way round.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "probe_recording.h"

// Past a mismatch the walk looks this many frames on in the capture (8 blocks of
// SoundResyncBlock frames) and finds that block again in the recording, no further
// than SoundLongestGap past the silence.
constexpr uint64_t SoundResyncBlock = 256;
constexpr uint64_t SoundResyncAhead = 8 * SoundResyncBlock;
constexpr uint64_t SoundLongestGap = 2 * SoundRate;

struct SoundGap {
  double musicSeconds;    // how far into the music the recording ran dry
  uint64_t silentFrames;  // silence the server played where the stream ran dry
  int64_t lostFrames;     // music the server skipped when the stream came back
};

struct SoundAlignment {
  bool heard = false;    // both have sound
  bool matches = false;  // at least a second matched, and the recording never stopped matching
  uint64_t matchedFrames = 0;
  uint64_t nearFrames = 0;  // of those, frames off by a rounding step
  // From each capture frame on (first): the recorded frame that holds it, minus the capture frame.
  std::vector<std::pair<uint64_t, int64_t>> shifts;
  std::vector<SoundGap> gaps;
  double stoppedMatchingAt = -1;  // music seconds where the recording stopped matching for good
};

// The first frame that is not silent; the sound's length when there is none.
size_t FirstSound(const StereoSound& sound);

// The same sound but for a rounding step in a sample (PulseAudio's mixing may add one):
// each channel at most 2 apart.
bool NearlySameFrame(uint32_t a, uint32_t b);

// Walks the recording along the capture from their first sounds. captureMusicStart:
// the capture's frame where the music starts (seconds into the music count from it).
SoundAlignment AlignSound(const StereoSound& capture, const StereoSound& recording, uint64_t captureMusicStart);

// The recorded frame that holds capture frame i (alignment.heard).
double RecordedFrame(const SoundAlignment& alignment, uint64_t i);
// The capture frame heard at recorded frame r: the last piece of music that began by then
// (alignment.heard).
double CaptureFrameAt(const SoundAlignment& alignment, double r);
