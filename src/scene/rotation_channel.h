#pragma once
// The rotation keys of one animation track, held as absolute quaternions.
// Between two keys the rotation follows a cubic Bezier curve of quaternions
// evaluated by repeated slerps; its inner control quaternions come from the
// neighbouring keys and the key's tension, continuity and bias, once, when
// the scene is built.
#include <cstdint>

#include "raster/math3d.h"

constexpr int RotationKeyCapacity = 51;

struct RotationKey {
  uint16_t frame;
  float tension;
  float bias;
  float continuity;
  Quaternion inControl;   // third control point of the segment ending at this key
  Quaternion outControl;  // second control point of the segment starting at this key
  Quaternion rotation;    // absolute rotation at this key
};

// Keys 0 .. count - 1 are in use, in strictly increasing frame order.
struct RotationChannel {
  uint8_t count;
  RotationKey keys[RotationKeyCapacity];
};

enum class ControlKind { In, Out };

// A control quaternion of key i (channel of at least 2 keys; otherwise key i's rotation).
Quaternion RotationControl(const RotationChannel& channel, ControlKind kind, int i);
// Sets inControl and outControl of every key; leaves channels of fewer than 2 keys alone.
void ComputeRotationControls(RotationChannel& channel);
// The rotation at fraction t of the segment from key s to key s + 1.
Quaternion EvaluateRotationSegment(const RotationChannel& channel, int s, float t);
// The rotation at frame n, held before the first key and after the last.
// A channel without keys gives the identity (1, 0, 0, 0).
Quaternion EvaluateRotation(const RotationChannel& channel, uint16_t n);
