/*
 * Pins down the conventions of the vector, matrix, quaternion and projection functions with small
 * cases whose results can be worked out by hand. Points are multiplied as rows, so a translation
 * sits in row 3 of a matrix, and the turning directions and the rounding to pixels are fixed as
 * well. Two helpers compare by component: a tolerance of 0 asks for equal values, a small one
 * allows for the rounding of sines, cosines and inverses. The last test guards the precision of
 * the sums inside the transform and the matrix product.
 */
#include "raster/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// With a tolerance of 0 the values must be equal, though -0 still passes for 0, as in the y of the
// negated difference below.
void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

void ExpectMatrixNear(const Matrix4& got, const Matrix4& want, float tolerance) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tolerance) << i << "," << j;
}

// A general invertible matrix with a rotation, a scale and a translation in it.
Matrix4 SampleMatrix() {
  // The uneven scale matters: it keeps the inverse from being a mere transpose of the rotation
  // part. The factors multiply to 2 x 0.5 x 3 = 3, far from a singular matrix.
  Matrix4 m = MatRotateXYZ(MatIdentity(), MakeVector(0.3f, -1.1f, 2.0f));
  m = MatScale(m, MakeVector(2, 0.5f, 3));
  return MatTranslate(m, MakeVector(4, -5, 6));
}

TEST(MathVectors, CrossNormalizeScaleNegate) {
  ExpectNear(VecCross(MakeVector(1, 0, 0), MakeVector(0, 1, 0)), MakeVector(0, 0, 1), 0);
  // A length of exactly 5, so the results must be the very singles nearest to 0.6 and 0.8.
  const Vector3 unit = VecNormalize(MakeVector(3, 0, 4));
  EXPECT_EQ(unit.x, 0.6f);
  EXPECT_EQ(unit.y, 0.0f);
  EXPECT_EQ(unit.z, 0.8f);
  ExpectNear(VecScale(MakeVector(1, -2, 3), 0.5f), MakeVector(0.5f, -1, 1.5f), 0);
  ExpectNear(VecNegate(VecSub(MakeVector(1, 2, 3), MakeVector(3, 2, 1))), MakeVector(2, 0, -2), 0);
}

TEST(MathMatrices, IdentityIsNeutral) {
  const Matrix4 m = SampleMatrix();
  ExpectMatrixNear(MatMultiply(MatIdentity(), m), m, 0);
  ExpectMatrixNear(MatMultiply(m, MatIdentity()), m, 0);
}

TEST(MathMatrices, TranslateAndScaleActOnPoints) {
  const Vector3 p = MakeVector(1, 2, 3), t = MakeVector(-4, 5, 0.5f);
  ExpectNear(TransformPoint(MatTranslate(MatIdentity(), t), p), MakeVector(-3, 7, 3.5f), 0);
  ExpectNear(TransformPoint(MatScale(MatIdentity(), MakeVector(2, 3, 4)), p), MakeVector(2, 6, 12), 0);
  // The translation comes after M.
  const Matrix4 m = MatRotateZ(MatIdentity(), 0.7f);
  const Vector3 rotated = TransformPoint(m, p);
  // The offset is added unturned; were the translation applied first, it would be rotated by 0.7
  // along with the point.
  ExpectNear(TransformPoint(MatTranslate(m, t), p), MakeVector(rotated.x + t.x, rotated.y + t.y, rotated.z + t.z));
}

TEST(MathMatrices, RotationDirections) {
  // MatRotateZ keeps the angle; MatRotateXYZ negates its angles.
  ExpectNear(TransformPoint(MatRotateZ(MatIdentity(), Pi / 2), MakeVector(1, 0, 0)), MakeVector(0, 1, 0));
  // The same quarter turn as above lands on -y instead of +y.
  ExpectNear(TransformPoint(MatRotateXYZ(MatIdentity(), MakeVector(0, 0, Pi / 2)), MakeVector(1, 0, 0)),
             MakeVector(0, -1, 0));
  ExpectNear(TransformPoint(MatRotateXYZ(MatIdentity(), MakeVector(Pi / 2, 0, 0)), MakeVector(0, 1, 0)),
             MakeVector(0, 0, -1));
  ExpectNear(TransformPoint(MatRotateXYZ(MatIdentity(), MakeVector(0, Pi / 2, 0)), MakeVector(1, 0, 0)),
             MakeVector(0, 0, 1));
}

TEST(MathMatrices, QuaternionMatrix) {
  ExpectMatrixNear(MatFromQuaternion({1, 0, 0, 0}), MatIdentity(), 0);
  const float t = 0.8f;
  // The real part comes first and the angle is halved: 0.8 gives cos 0.4 and sin 0.4. The turn
  // goes the way of MatRotateZ, not of MatRotateXYZ.
  const Quaternion q = {std::cos(t / 2), 0, 0, std::sin(t / 2)};
  ExpectMatrixNear(MatFromQuaternion(q), MatRotateZ(MatIdentity(), t), 1e-6f);
}

TEST(MathMatrices, InverseUndoesTheMatrix) {
  const Matrix4 m = SampleMatrix();
  // Multiplied from both sides, within a tolerance since the sines and divisions round.
  ExpectMatrixNear(MatMultiply(m, MatInverse(m)), MatIdentity(), 1e-5f);
  ExpectMatrixNear(MatMultiply(MatInverse(m), m), MatIdentity(), 1e-5f);
  const Matrix4 back = MatInverse(MatTranslate(MatIdentity(), MakeVector(1, -2, 3)));
  ExpectMatrixNear(back, MatTranslate(MatIdentity(), MakeVector(-1, 2, -3)), 0);
}

TEST(MathProjection, CentreExamplesAndHalfwayRounding) {
  struct Case { Vector3 p; float f; int x, y; };
  // The offset f * x / z is added to the centre (160, 100): 100 * 1 / 4 = 25 gives 185. Halves go
  // to the even pixel, so 0.5 stays at 160 while 1.5 goes to 162. Behind the eye both signs
  // cancel: -100 / -10 = 10 gives 170.
  const Case cases[] = {
      {{0, 0, 5}, 100, 160, 100},   {{0, 0, 5}, 7, 160, 100},      {{1, 2, 4}, 100, 185, 150},
      {{0.5f, 0, 1}, 1, 160, 100},  {{1.5f, 0, 1}, 1, 162, 100},   {{0, -0.5f, 1}, 1, 160, 100},
      {{0, 0.5f, 1}, 1, 160, 100},  {{-1, -1, -10}, 100, 170, 110},  // behind: through the centre
  };
  for (const Case& c : cases) {
    const ScreenPoint s = ProjectPoint(c.p, c.f);
    EXPECT_EQ(s.x, c.x) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(s.y, c.y) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

TEST(MathPrecision, SumsAreFormedInDoubleAndRoundedOnce) {
  // In single steps 1e8 + 1 is lost (a single's step there is 8); in double the 1 survives.
  Matrix4 m = MatIdentity();
  m.m[1][0] = 1.0f;
  m.m[3][0] = -1e8f;
  // The sum is 1e8 * 1 + 1 * 1 + 0 - 1e8, with the large terms on either side of the 1.
  EXPECT_EQ(TransformPoint(m, MakeVector(1e8f, 1, 0)).x, 1.0f);
  Matrix4 a{};
  a.m[0][0] = 1e8f;
  a.m[0][1] = 1.0f;
  a.m[0][2] = -1e8f;
  Matrix4 b{};
  b.m[0][0] = b.m[1][0] = b.m[2][0] = 1.0f;
  // Row 0 of a meets a column of ones, giving 1e8 + 1 - 1e8, so the product is held to the same
  // rule as the transform.
  EXPECT_EQ(MatMultiply(a, b).m[0][0], 1.0f);
}

}  // namespace
