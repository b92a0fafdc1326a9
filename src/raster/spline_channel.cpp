/*
 * Derives a tangent pair for each key from neighbouring values and the key's shape parameters,
 * then blends between two keys on demand. ComputeChannelTangents has to run again after a key
 * changes, because EvaluateChannel trusts the stored tangents. Every access to the keys is bounded
 * by the clamped count.
 */
#include "raster/spline_channel.h"

#include "raster/key_segment.h"

namespace {

// A count past the slots (only a corrupted record has one) is read as full.
int KeysInUse(const SplineChannel& channel) {
  return channel.count > SplineKeyCapacity ? SplineKeyCapacity : channel.count;
}

}  // namespace

float KeyTangent(const SplineChannel& channel, TangentKind kind, int i) {
  const int count = KeysInUse(channel);
  if (count < 2 || i < 0 || i >= count) return 0.0f;
  const SplineKey* keys = channel.keys;
  const double flatten = 1.0 - double(keys[i].tension);
  if (i == 0) {
    const double d = double(keys[1].value) - keys[0].value;
    if (count == 2) return static_cast<float>(d * flatten);
    // Key 1 is interior here, so the recursion stops after one call. With values 0, 10, 30 and
    // zero tension, continuity and bias, key 1 gets 15 and this end gets 1.5 * 10 - 0.5 * 15 =
    // 7.5.
    return static_cast<float>((1.5 * d - 0.5 * KeyTangent(channel, TangentKind::Out, 1)) * flatten);
  }
  if (i == count - 1) {
    const double d = double(keys[i].value) - keys[i - 1].value;
    if (count == 2) return static_cast<float>(d * flatten);
    return static_cast<float>((1.5 * d - 0.5 * KeyTangent(channel, TangentKind::In, i - 1)) * flatten);
  }
  // Outgoing tangents weight the previous difference by (1 - c) and the next
  // by (1 + c); incoming ones the reverse.
  const double bias = keys[i].bias;
  const double a = (double(keys[i].value) - keys[i - 1].value) * (1.0 + bias);
  const double e = (double(keys[i + 1].value) - keys[i].value) * (1.0 - bias);
  const double s = kind == TangentKind::Out ? 0.5 : -0.5;
  const double w = 0.5 + s * keys[i].continuity;
  return static_cast<float>((a + (e - a) * w) * flatten);
}

void ComputeChannelTangents(SplineChannel& channel) {
  const int count = KeysInUse(channel);
  if (count < 2) return;
  for (int i = 0; i < count; ++i) {
    // Order is free: KeyTangent never reads stored tangents.
    channel.keys[i].tangentOut = KeyTangent(channel, TangentKind::Out, i);
    channel.keys[i].tangentIn = KeyTangent(channel, TangentKind::In, i);
  }
}

float HermiteBlend(float p0, float p1, float r0, float r1, float t) {
  // At t = 0.5 the weights are 0.5 for each value, 0.125 for r0 and -0.125 for r1.
  const double t1 = t, t2 = t1 * t1, t3 = t2 * t1;
  return static_cast<float>(p0 * (2 * t3 - 3 * t2 + 1) + r0 * (t3 - 2 * t2 + t1) + p1 * (-2 * t3 + 3 * t2) +
                            r1 * (t3 - t2));
}

float EvaluateChannel(const SplineChannel& channel, uint16_t n) {
  const int count = KeysInUse(channel);
  // Without this, the held fallback could return an unused slot's value.
  if (count == 0) return 0.0f;
  int s = 0, held = 0;
  float t = 0.0f;
  if (!FindKeySegment(channel.keys, count, n, &s, &t, &held)) return channel.keys[held].value;
  const SplineKey& from = channel.keys[s];
  const SplineKey& to = channel.keys[s + 1];
  return HermiteBlend(from.value, to.value, from.tangentOut, to.tangentIn, t);
}
