/*
 * Computes in double and rounds each stored component to single through Single. QuatSlerp is built
 * from the other operations: the dot product gives the angle, the angle gives two weights, and the
 * weighted sum is normalised.
 */
#include "scene/quaternion.h"

#include <cmath>
#include <numbers>

namespace {

float Single(double value) { return static_cast<float>(value); }

}  // namespace

Quaternion QuatFromAngleAxis(float angle, Vector3 axis) {
  const double half = double(angle) / 2;
  const Vector3 v = VecScale(axis, Single(std::sin(half)));
  return {Single(std::cos(half)), v.x, v.y, v.z};
}

Quaternion QuatMultiply(Quaternion a, Quaternion b) {
  const double aw = a.w, ax = a.x, ay = a.y, az = a.z;
  const double bw = b.w, bx = b.x, by = b.y, bz = b.z;
  return {Single(aw * bw - ax * bx - ay * by - az * bz), Single(aw * bx + bw * ax + ay * bz - by * az),
          Single(aw * by + bw * ay + bx * az - ax * bz), Single(aw * bz + bw * az + ax * by - bx * ay)};
}

float QuatDot(Quaternion a, Quaternion b) {
  return Single(double(a.w) * b.w + double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z);
}

Quaternion QuatScale(Quaternion q, float s) {
  return {Single(double(q.w) * s), Single(double(q.x) * s), Single(double(q.y) * s), Single(double(q.z) * s)};
}

Quaternion QuatAdd(Quaternion a, Quaternion b) {
  return {Single(double(a.w) + b.w), Single(double(a.x) + b.x), Single(double(a.y) + b.y),
          Single(double(a.z) + b.z)};
}

Quaternion QuatNormalize(Quaternion q) {
  float length =
      Single(std::sqrt(double(q.w) * q.w + double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z));
  // Keeps the division finite; a zero quaternion times 1 is still zero.
  if (length == 0.0f) length = 1.0f;
  return QuatScale(q, Single(1.0 / length));
}

Quaternion QuatSlerp(Quaternion a, Quaternion b, float t) {
  const float d = QuatDot(a, b);
  float theta;
  // From -0.9 down the two count as exactly opposite: a dot product of -0.95 gives pi, not its arc
  // cosine of about 2.82.
  if (double(d) <= -0.9) {
    theta = Single(std::numbers::pi);
  } else if (double(d) >= 1.0) {
    // Rounding can lift the dot product of unit quaternions above 1, where acos would return NaN.
    theta = 0.0f;
  } else {
    theta = Single(std::acos(double(d)));
  }
  float wa, wb;
  if (theta < 1.0f) {
    // Plain linear weights avoid dividing by a sine near zero.
    wa = Single(1.0 - t);
    wb = t;
  } else {
    // At theta = pi in single the sine is tiny but not zero; only the ratio
    // of the weights survives the normalisation.
    const double sine = std::sin(double(theta));
    // For theta = pi/2 and t = 0.5 both weights are about 0.707.
    wa = Single(std::sin((1.0 - t) * theta) / sine);
    wb = Single(std::sin(double(t) * theta) / sine);
  }
  return QuatNormalize(QuatAdd(QuatScale(a, wa), QuatScale(b, wb)));
}
