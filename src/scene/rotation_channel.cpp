/*
 * Derives each rotation key's two control quaternions from its neighbours, then evaluates the
 * curve between keys. ComputeRotationControls must run after all rotations are set and before any
 * evaluation, since EvaluateRotationSegment reads the stored controls.
 */
#include "scene/rotation_channel.h"

#include "raster/key_segment.h"
#include "scene/quaternion.h"

namespace {

float Single(double value) { return static_cast<float>(value); }

// Caps the 8-bit count, which can reach 255, so that indexing stays inside keys.
int KeysInUse(const RotationChannel& channel) {
  return channel.count > RotationKeyCapacity ? RotationKeyCapacity : channel.count;
}

}  // namespace

Quaternion RotationControl(const RotationChannel& channel, ControlKind kind, int i) {
  const int count = KeysInUse(channel);
  if (i < 0 || i >= count) return {1, 0, 0, 0};
  const RotationKey* keys = channel.keys;
  if (count < 2) return keys[i].rotation;
  const double tension = keys[i].tension, continuity = keys[i].continuity, bias = keys[i].bias;
  if (i == 0) {
    // An end key has one neighbour; with all parameters 0 its control lies a third of the way
    // there.
    return QuatSlerp(keys[0].rotation, keys[1].rotation,
                     Single((1 - tension) * (1 + continuity * bias) / 3));
  }
  if (i == count - 1) {
    return QuatSlerp(keys[i].rotation, keys[i - 1].rotation,
                     Single((1 - tension) * (1 - continuity * bias) / 3));
  }
  // The negative fraction runs past the key, away from the previous one, so g1 and g2 both point
  // onward; with bias 0 the fractions are -1/3 and 1/3.
  const Quaternion g1 = QuatSlerp(keys[i].rotation, keys[i - 1].rotation, Single(-(1 + bias) / 3));
  const Quaternion g2 = QuatSlerp(keys[i].rotation, keys[i + 1].rotation, Single((1 - bias) / 3));
  const double s = kind == ControlKind::In ? 1.0 : -1.0;
  // Continuity 0 takes the midpoint for both kinds; continuity 1 takes g2 for In and g1 for Out.
  const Quaternion g = QuatSlerp(g1, g2, Single(0.5 + 0.5 * s * continuity));
  // With tension 0 the fraction is 1 for Out, giving g, and -1 for In, the same distance
  // backwards. Tension 1 puts both controls on the key itself.
  return QuatSlerp(keys[i].rotation, g, Single(s * (tension - 1)));
}

void ComputeRotationControls(RotationChannel& channel) {
  const int count = KeysInUse(channel);
  if (count < 2) return;
  for (int i = 0; i < count; ++i) {
    channel.keys[i].inControl = RotationControl(channel, ControlKind::In, i);
    channel.keys[i].outControl = RotationControl(channel, ControlKind::Out, i);
  }
}

Quaternion EvaluateRotationSegment(const RotationChannel& channel, int s, float t) {
  const int count = KeysInUse(channel);
  if (count == 0) return {1, 0, 0, 0};
  if (s < 0) s = 0;
  // The last key starts no segment, so its rotation is held.
  if (s + 1 >= count) return channel.keys[count - 1].rotation;
  // de Casteljau on P0 = key s, P1 = its out control, P2 = the next key's in control, P3 = the next key.
  const RotationKey& from = channel.keys[s];
  const RotationKey& to = channel.keys[s + 1];
  const Quaternion a = QuatSlerp(from.rotation, from.outControl, t);
  const Quaternion b = QuatSlerp(from.outControl, to.inControl, t);
  const Quaternion c = QuatSlerp(to.inControl, to.rotation, t);
  const Quaternion d = QuatSlerp(a, b, t);
  const Quaternion e = QuatSlerp(b, c, t);
  return QuatSlerp(d, e, t);
}

Quaternion EvaluateRotation(const RotationChannel& channel, uint16_t n) {
  const int count = KeysInUse(channel);
  if (count == 0) return {1, 0, 0, 0};
  int s = 0, held = 0;
  float t = 0.0f;
  // When n falls in no segment, held is the index of the key whose rotation applies.
  if (!FindKeySegment(channel.keys, count, n, &s, &t, &held)) return channel.keys[held].rotation;
  return EvaluateRotationSegment(channel, s, t);
}
