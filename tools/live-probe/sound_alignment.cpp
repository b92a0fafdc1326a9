/*
 * Follows a recording along the capture it should equal and notes where the two drift apart.
 * AlignSound records a shift at the start and after each resynchronisation; the two lookup
 * functions use that list to convert frame numbers in either direction.
 */
#include "sound_alignment.h"

#include <cstdlib>
#include <cstring>

size_t FirstSound(const StereoSound& sound) {
  for (size_t i = 0; i < sound.frames.size(); ++i) {
    if (sound.frames[i] != 0) return i;
  }
  return sound.frames.size();
}

// The casts restore the sign before the values widen to int: 0xFFFF is -1, only 2 away from 1, not
// 65534.
bool NearlySameFrame(uint32_t a, uint32_t b) {
  const int leftA = static_cast<int16_t>(a & 0xFFFF), leftB = static_cast<int16_t>(b & 0xFFFF);
  const int rightA = static_cast<int16_t>(a >> 16), rightB = static_cast<int16_t>(b >> 16);
  return std::abs(leftA - leftB) <= 2 && std::abs(rightA - rightB) <= 2;
}

SoundAlignment AlignSound(const StereoSound& capture, const StereoSound& recording, uint64_t captureMusicStart) {
  SoundAlignment result;
  const size_t captureFirst = FirstSound(capture), recordFirst = FirstSound(recording);
  if (recordFirst >= recording.frames.size() || captureFirst >= capture.frames.size()) return result;
  result.heard = true;
  size_t i = captureFirst, j = recordFirst;
  result.shifts.emplace_back(i, static_cast<int64_t>(j) - static_cast<int64_t>(i));
  while (i < capture.frames.size() && j < recording.frames.size()) {
    const uint32_t expected = capture.frames[i], heard = recording.frames[j];
    // A silent recorded frame must match exactly. Otherwise very quiet music, within 2 of zero,
    // would hide the start of a gap.
    if (expected == heard || (heard != 0 && NearlySameFrame(expected, heard))) {
      if (expected != heard) ++result.nearFrames;
      ++i;
      ++j;
      ++result.matchedFrames;
      continue;
    }
    size_t silent = 0;
    while (j + silent < recording.frames.size() && recording.frames[j + silent] == 0) ++silent;
    // Silence from here to the end of the recording: the show was stopped, nothing went wrong.
    if (j + silent == recording.frames.size()) break;
    // The music a little later, searched for in the recording around where it should be.
    const size_t probe = i + SoundResyncAhead;
    // Too close to the capture's end to find the place again, so the walk ends without calling it
    // a failure.
    if (probe + SoundResyncBlock > capture.frames.size()) break;
    // Starting earlier than j allows for skipped music.
    const size_t from = j > SoundResyncAhead ? j - SoundResyncAhead : 0;
    size_t found = SIZE_MAX;
    for (size_t p = from; p + SoundResyncBlock <= recording.frames.size() && p <= j + silent + SoundLongestGap; ++p) {
      if (std::memcmp(&capture.frames[probe], &recording.frames[p], SoundResyncBlock * 4) == 0) {
        found = p;
        break;
      }
    }
    if (found == SIZE_MAX) {
      result.stoppedMatchingAt = static_cast<double>(i - captureMusicStart) / SoundRate;
      break;
    }
    const int64_t before = static_cast<int64_t>(j) - static_cast<int64_t>(i);
    const int64_t after = static_cast<int64_t>(found) - static_cast<int64_t>(probe);
    // With 1000 silent frames and a shift that grew by only 700, the server skipped 300 frames of
    // music.
    result.gaps.push_back(SoundGap{static_cast<double>(i - captureMusicStart) / SoundRate, silent,
                                   static_cast<int64_t>(silent) - (after - before)});
    i = probe;
    j = found;
    result.shifts.emplace_back(i, after);
  }
  // Gaps alone do not spoil a match.
  result.matches = result.matchedFrames >= SoundRate && result.stoppedMatchingAt < 0;
  return result;
}

// The shifts ascend, so the last one begun by i wins. With (100, +50) and (5000, +1050), frame 200
// is at 250 and frame 6000 at 7050. An empty list has no front, hence the need for heard sound.
double RecordedFrame(const SoundAlignment& alignment, uint64_t i) {
  int64_t shift = alignment.shifts.front().second;
  for (const auto& [from, by] : alignment.shifts) {
    if (from <= i) shift = by;
  }
  return static_cast<double>(static_cast<int64_t>(i) + shift);
}

// Here each shift starts at its recorded frame: in the same example the second applies from 6050,
// so 6100 gives 5050.
double CaptureFrameAt(const SoundAlignment& alignment, double r) {
  int64_t shift = alignment.shifts.front().second;
  for (const auto& [from, by] : alignment.shifts) {
    if (static_cast<double>(static_cast<int64_t>(from) + by) <= r) shift = by;
  }
  return r - static_cast<double>(shift);
}
