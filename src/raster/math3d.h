#pragma once
// Vectors, 4 x 4 matrices and quaternions in single precision. Every result is
// formed in double and rounded to single once, when the element is stored.
// Matrices are row-major with points as row vectors: p' = (p, 1) x M, the
// translation in row 3, and A x B applies A first.
#include <cstdint>

struct Vector3 {
  float x, y, z;
};

struct Matrix4 {
  float m[4][4];
};

struct Quaternion {
  float w, x, y, z;
};

struct ScreenPoint {
  int32_t x, y;
};

// Inline: every vertex of every frame goes through these.
inline Vector3 MakeVector(float x, float y, float z) { return {x, y, z}; }
Vector3 VecSub(Vector3 a, Vector3 b);
Vector3 VecCross(Vector3 a, Vector3 b);
Vector3 VecNormalize(Vector3 a);  // the length is rounded to single before the divisions
Vector3 VecNegate(Vector3 a);
Vector3 VecScale(Vector3 a, float s);

Matrix4 MatIdentity();
Matrix4 MatMultiply(const Matrix4& a, const Matrix4& b);
// (p, 1) x M without the division: column 3 is ignored.
inline Vector3 TransformPoint(const Matrix4& m, Vector3 p) {
  const double x = p.x, y = p.y, z = p.z;
  return {static_cast<float>(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]),
          static_cast<float>(x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]),
          static_cast<float>(x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2])};
}
Matrix4 MatTranslate(const Matrix4& m, Vector3 t);
Matrix4 MatScale(const Matrix4& m, Vector3 s);
// M x RY(-a.y) x RX(-a.x) x RZ(-a.z): the angles are negated.
Matrix4 MatRotateXYZ(const Matrix4& m, Vector3 angles);
// M x RZ(t): the angle is not negated.
Matrix4 MatRotateZ(const Matrix4& m, float t);
// The rotation matrix of q, which is not normalised first.
Matrix4 MatFromQuaternion(Quaternion q);
// The inverse by cofactors; callers never pass a singular matrix.
Matrix4 MatInverse(const Matrix4& m);
// (round(p.x f / p.z + 160), round(p.y f / p.z + 100)), halves to even; no test of p.z.
ScreenPoint ProjectPoint(Vector3 p, float f);
