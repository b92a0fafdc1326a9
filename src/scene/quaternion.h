#pragma once
// Quaternion operations for the rotation keys. Every result is stored as
// singles; sums and products are formed in double.
#include "raster/math3d.h"

// (cos(angle / 2), axis x sin(angle / 2)); the axis is not normalised.
Quaternion QuatFromAngleAxis(float angle, Vector3 axis);
// The Hamilton product a b.
Quaternion QuatMultiply(Quaternion a, Quaternion b);
float QuatDot(Quaternion a, Quaternion b);
Quaternion QuatScale(Quaternion q, float s);
Quaternion QuatAdd(Quaternion a, Quaternion b);
// q / |q|; the zero quaternion stays zero.
Quaternion QuatNormalize(Quaternion q);
// From a (t = 0) to b (t = 1), t may lie outside. Below one radian between
// them the interpolation is normalised linear; there is no shorter-arc test.
Quaternion QuatSlerp(Quaternion a, Quaternion b, float t);
