/*
 * Builds matrices, combines them and projects points to screen pixels. The transform functions
 * make one elementary matrix and pass it to MatMultiply on the right, so each new step acts after
 * those already in m. Sums run in double and are narrowed by Single on storing, so a chain of
 * calls rounds once per matrix. No state is kept between calls.
 */
#include "raster/math3d.h"

#include <cmath>

namespace {

float Single(double value) { return static_cast<float>(value); }

// The elementary rotations; their cosines and sines are matrix entries, so singles.
Matrix4 RotationX(double t) {
  const float c = Single(std::cos(t)), s = Single(std::sin(t));
  // Positive t turns +y towards +z: at a quarter turn the row vector (0, 1, 0) becomes about (0,
  // 0, 1).
  return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Matrix4 RotationY(double t) {
  const float c = Single(std::cos(t)), s = Single(std::sin(t));
  // Positive t turns +z towards +x, so the minus sign sits in row 0 here.
  return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

Matrix4 RotationZ(double t) {
  const float c = Single(std::cos(t)), s = Single(std::sin(t));
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

// Determinant of the 3 x 3 minor left after removing row r and column c, by Sarrus.
float MinorDeterminant(const Matrix4& m, int r, int c) {
  double e[3][3];
  for (int i = 0, mi = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0, mj = 0; j < 4; ++j) {
      if (j == c) continue;
      e[mi][mj++] = m.m[i][j];
    }
    // Reached only for kept rows, so mi stays within 0..2 while i skips r.
    ++mi;
  }
  const double a = e[0][0], b = e[0][1], cc = e[0][2];
  const double d = e[1][0], ee = e[1][1], f = e[1][2];
  const double g = e[2][0], h = e[2][1], i = e[2][2];
  return Single(a * ee * i + b * f * g + cc * d * h - cc * ee * g - b * d * i - a * f * h);
}

}  // namespace

Vector3 VecSub(Vector3 a, Vector3 b) {
  return {Single(double(a.x) - b.x), Single(double(a.y) - b.y), Single(double(a.z) - b.z)};
}

Vector3 VecCross(Vector3 a, Vector3 b) {
  return {Single(double(a.y) * b.z - double(a.z) * b.y), Single(double(a.z) * b.x - double(a.x) * b.z),
          Single(double(a.x) * b.y - double(a.y) * b.x)};
}

// There is no test for a zero vector: its divisions are 0 / 0 and each component becomes NaN.
Vector3 VecNormalize(Vector3 a) {
  const float length = Single(std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z));
  return {Single(double(a.x) / length), Single(double(a.y) / length), Single(double(a.z) / length)};
}

Vector3 VecNegate(Vector3 a) { return {-a.x, -a.y, -a.z}; }

Vector3 VecScale(Vector3 a, float s) {
  return {Single(double(a.x) * s), Single(double(a.y) * s), Single(double(a.z) * s)};
}

Matrix4 MatIdentity() {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix4 MatMultiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = Single(double(a.m[i][0]) * b.m[0][j] + double(a.m[i][1]) * b.m[1][j] +
                         double(a.m[i][2]) * b.m[2][j] + double(a.m[i][3]) * b.m[3][j]);
    }
  }
  return r;
}

// When column 3 of m is 0, 0, 0, 1, the product just adds t to row 3 of m.
Matrix4 MatTranslate(const Matrix4& m, Vector3 t) {
  Matrix4 translation = MatIdentity();
  translation.m[3][0] = t.x;
  translation.m[3][1] = t.y;
  translation.m[3][2] = t.z;
  return MatMultiply(m, translation);
}

Matrix4 MatScale(const Matrix4& m, Vector3 s) {
  Matrix4 scale = MatIdentity();
  scale.m[0][0] = s.x;
  scale.m[1][1] = s.y;
  scale.m[2][2] = s.z;
  return MatMultiply(m, scale);
}

// Points meet the Y turn first, then X, then Z; the products do not commute, so the order matters.
Matrix4 MatRotateXYZ(const Matrix4& m, Vector3 angles) {
  Matrix4 r = MatMultiply(m, RotationY(-double(angles.y)));
  r = MatMultiply(r, RotationX(-double(angles.x)));
  return MatMultiply(r, RotationZ(-double(angles.z)));
}

Matrix4 MatRotateZ(const Matrix4& m, float t) { return MatMultiply(m, RotationZ(t)); }

// For a unit q, w is the cosine of half the angle. With w = z = 0.7071 and x = y = 0, m[0][0] is
// about 0 and m[0][1] about 1, matching RotationZ of a quarter turn.
Matrix4 MatFromQuaternion(Quaternion q) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  Matrix4 r{};
  r.m[0][0] = Single(1 - 2 * y * y - 2 * z * z);
  r.m[0][1] = Single(2 * x * y + 2 * w * z);
  r.m[0][2] = Single(2 * x * z - 2 * w * y);
  r.m[1][0] = Single(2 * x * y - 2 * w * z);
  r.m[1][1] = Single(1 - 2 * x * x - 2 * z * z);
  r.m[1][2] = Single(2 * y * z + 2 * w * x);
  r.m[2][0] = Single(2 * x * z + 2 * w * y);
  r.m[2][1] = Single(2 * y * z - 2 * w * x);
  r.m[2][2] = Single(1 - 2 * x * x - 2 * y * y);
  r.m[3][3] = 1.0f;
  return r;
}

Matrix4 MatInverse(const Matrix4& m) {
  float cofactor[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const float minor = MinorDeterminant(m, i, j);
      cofactor[i][j] = (i + j) % 2 == 0 ? minor : -minor;
    }
  }
  // Expansion along column 0 in a single-precision running sum.
  float determinant = 0.0f;
  for (int i = 0; i < 4; ++i) determinant = Single(determinant + double(m.m[i][0]) * cofactor[i][0]);
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    // The swapped indices transpose the cofactors, which the inverse needs.
    for (int j = 0; j < 4; ++j) r.m[j][i] = Single(double(cofactor[i][j]) / determinant);
  }
  return r;
}

// The centre of projection is pixel (160, 100). With f = 200 the point (1, -0.5, 4) lands on (210,
// 75).
ScreenPoint ProjectPoint(Vector3 p, float f) {
  const double x = double(p.x) * f / p.z + 160.0;
  const double y = double(p.y) * f / p.z + 100.0;
  return {static_cast<int32_t>(std::lrint(x)), static_cast<int32_t>(std::lrint(y))};
}
