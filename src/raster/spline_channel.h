#pragma once
// One keyframed scalar (a position, scale, field-of-view or roll coordinate):
// keys with tension, continuity and bias, joined by cubic Hermite segments.
// The tangents are computed once when a scene is built; evaluation at a frame
// number is a scan of the keys and one cubic.
#include <cstdint>

constexpr int SplineKeyCapacity = 51;

struct SplineKey {
  uint16_t frame;
  float tension;
  float bias;
  float continuity;
  float tangentOut;  // start tangent of the segment that begins at this key
  float tangentIn;   // end tangent of the segment that ends at this key
  float value;
};

// Keys 0 .. count - 1 are in use, in strictly increasing frame order.
struct SplineChannel {
  uint8_t count;
  SplineKey keys[SplineKeyCapacity];
};

enum class TangentKind { Out, In };

// One tangent of key i. Key spacing in frames does not enter it. A channel of
// fewer than 2 keys has no tangents: 0.
float KeyTangent(const SplineChannel& channel, TangentKind kind, int i);

// Sets tangentOut and tangentIn of every key; leaves channels of fewer than 2 keys alone.
void ComputeChannelTangents(SplineChannel& channel);

// p0 (2t^3 - 3t^2 + 1) + r0 (t^3 - 2t^2 + t) + p1 (-2t^3 + 3t^2) + r1 (t^3 - t^2).
float HermiteBlend(float p0, float p1, float r0, float r1, float t);

// The value at frame n: held before the first key and after the last.
// A channel without keys gives 0. Two keys on one frame: the later key's value.
float EvaluateChannel(const SplineChannel& channel, uint16_t n);
