#pragma once
// The key search shared by the scalar and the rotation channels.
#include <cstdint>

// Where frame n falls among keys[0 .. count - 1] (count >= 1, frames
// increasing). True with the segment s (key s to key s + 1) and the fraction
// t in it, rounded to single, when n lies inside the keyed range; false with
// *held the key whose value is held (key 0 before the first key or for a
// single key, the last key after the last). A frame equal to key k's frame
// (k >= 1) is t = 1 of the segment ending at key k; two keys on one frame
// give t = 1 instead of dividing by zero.
template <typename Key>
bool FindKeySegment(const Key* keys, int count, uint16_t n, int* segment, float* t, int* held) {
  if (count <= 1 || n < keys[0].frame) {
    *held = 0;
    return false;
  }
  int i = 1;
  while (i < count && keys[i].frame < n) ++i;
  if (i == count) {
    *held = count - 1;
    return false;
  }
  const int s = i - 1;
  const double span = double(keys[s + 1].frame) - keys[s].frame;
  *segment = s;
  *t = span > 0 ? static_cast<float>((double(n) - keys[s].frame) / span) : 1.0f;
  return true;
}
