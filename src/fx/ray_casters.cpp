#include "fx/ray_casters.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "base/round_half_even.h"
#include "fx/warp_grid.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Every named quantity (D, a, b, c, disc, t1, t2, t, X, Y, Z) is a single,
// formed from singles in double and rounded once; the unnamed terms around
// them (the square root, 2a + 1, the arc tangent, the shade quotient) stay in
// double. Other orders of rounding move single grid cells by one.

namespace {

float Single(double value) { return static_cast<float>(value); }

// The low 8 bits of value rounded to the nearest integer, halves to even.
// Doubles of magnitude 2^62 and more are multiples of 256; NaN and infinities
// (from eye positions far outside any scene) give 0 rather than undefined behaviour.
uint8_t RoundToByte(double value) {
  if (!(std::fabs(value) < 4.611686018427387904e18)) return 0;
  return static_cast<uint8_t>(static_cast<uint64_t>(RoundToInt64(value)));
}

// The angle round the axis as the tunnel stores it: |arctan q| x 512 / pi, rounded.
double DirectionValue(double quotient) { return std::fabs(std::atan(quotient)) * 512.0 / std::numbers::pi; }
int64_t DirectionCount(double quotient) { return RoundToInt64(DirectionValue(quotient)); }

// The rounded angle grows with |q| from 0 to 256, one step at a time, so it is the
// number of steps at or below |q|: the least |q| of each count from 1 to 256, found
// once by bisecting the non-negative doubles (ordered as their bit patterns are).
// To find where |q| lies among them without a search, the doubles from 2^-9 to 2^9
// (where the steps lie) are cut into buckets by their exponent and the top 8 bits
// of their mantissa, each knowing the count at its smallest double; a bucket is far
// narrower than the gap between two steps, so one comparison mostly finishes it.
constexpr int LowExponent = -9, HighExponent = 9;
constexpr int BucketBits = 8;
constexpr int Buckets = (HighExponent - LowExponent) << BucketBits;
constexpr uint64_t FirstBucket = static_cast<uint64_t>(1023 + LowExponent) << BucketBits;

struct DirectionSteps {
  double least[257];  // least[256] is NaN, which no comparison passes
  uint16_t countAt[Buckets];
  uint16_t countAtHigh;  // at 2^9
};

double DoubleOfBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

DirectionSteps MakeDirectionSteps() {
  DirectionSteps made{};
  for (int k = 0; k < 256; ++k) {
    uint64_t below = 0, at = 0x7FF0000000000000u;  // count(0) = 0 <= k < 256 = count(infinity)
    while (at - below > 1) {
      const uint64_t middle = below + (at - below) / 2;
      if (DirectionCount(DoubleOfBits(middle)) > k) {
        at = middle;
      } else {
        below = middle;
      }
    }
    made.least[k] = DoubleOfBits(at);
  }
  made.least[256] = std::numeric_limits<double>::quiet_NaN();
  auto countOf = [&made](double a) {
    uint16_t count = 0;
    while (made.least[count] <= a) ++count;
    return count;
  };
  for (int b = 0; b < Buckets; ++b) made.countAt[b] = countOf(DoubleOfBits((FirstBucket + b) << (52 - BucketBits)));
  made.countAtHigh = countOf(std::ldexp(1.0, HighExponent));
  return made;
}

const DirectionSteps& Steps() {
  static const DirectionSteps steps = MakeDirectionSteps();
  return steps;
}

// The count for |quotient|, as a byte.
inline uint8_t DirectionByteIn(const DirectionSteps& steps, double quotient) {
  const double a = std::fabs(quotient);
  int count = 0;  // also for NaN, which then passes no comparison
  if (a >= 0x1p9) {
    count = steps.countAtHigh;
  } else if (a >= 0x1p-9) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    count = steps.countAt[(bits >> (52 - BucketBits)) - FirstBucket];
  }
  while (steps.least[count] <= a) ++count;
  return static_cast<uint8_t>(count);  // 256 is stored as 0
}

}  // namespace

uint8_t DirectionByte(double quotient) { return DirectionByteIn(Steps(), quotient); }

namespace {

// The ray direction of grid point (i, j).
Vector3 RayDirection(const Matrix4& eyeMatrix, int i, int j) {
  return TransformPoint(eyeMatrix, MakeVector(static_cast<float>(i - 39), static_cast<float>(j - 24), 100.0f));
}

}  // namespace

namespace {

struct TunnelEye {
  double px, py, pz;
  float c;
};

TunnelEye TunnelEyeAt(Vector3 eye) {
  const double px = eye.x, py = eye.y;
  return TunnelEye{px, py, eye.z, Single(px * px + py * py - 40000.0)};
}

void CastTunnelPoint(const TunnelEye& eye, const DirectionSteps& steps, const Matrix4& eyeMatrix, int i, int j) {
  const double px = eye.px, py = eye.py, pz = eye.pz;
  const float c = eye.c;
  WarpCell& cell = WarpCellAt(i, j);
  const Vector3 d = RayDirection(eyeMatrix, i, j);
  const double dx = d.x, dy = d.y, dz = d.z;
  const float a = Single(dx * dx + dy * dy);
  const float b = Single(2.0 * (px * dx + py * dy));
  const float disc = Single(double(b) * b - 4.0 * double(a) * c);
  if (disc < 0.0f) {
    cell.u = 128;
    cell.v = 128;
    return;
  }
  const double root = std::sqrt(double(disc));
  const double denominator = 2.0 * double(a) + 1.0;
  const float t1 = Single((-double(b) + root) / denominator);
  const float t2 = Single((-double(b) - root) / denominator);
  const float t = t1 < t2 ? t1 : t2;
  const float x = Single(px + double(t) * dx + 1.0);
  const float y = Single(py + double(t) * dy);
  const float z = Single(pz + double(t) * dz);
  cell.u = RoundToByte(std::fabs(double(z)) * 0.4);
  // arctan lies in -pi/2..pi/2, so v is 0 to 256; 256 is stored as 0.
  cell.v = DirectionByteIn(steps, double(y) / double(x));
  cell.shade = RoundToByte((RoundToWhole(255.0 / (std::fabs(double(t)) + 1.0)) + 1.0) * 2.0);
}

#if defined(__SSE2__)
// Single(value) for four doubles: rounded to single and back.
__attribute__((target("avx2"))) inline __m256d Singles(__m256d value) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(value)); }

// Coordinate k of TransformPoint for four points that differ in y: x m0k + y m1k +
// z m2k + m3k in doubles, rounded to single.
__attribute__((target("avx2"))) inline __m256d Along(const Matrix4& m, double x, __m256d y, double z, int k) {
  const __m256d sum = _mm256_add_pd(_mm256_set1_pd(x * double(m.m[0][k])), _mm256_mul_pd(y, _mm256_set1_pd(m.m[1][k])));
  return Singles(_mm256_add_pd(_mm256_add_pd(sum, _mm256_set1_pd(z * double(m.m[2][k]))), _mm256_set1_pd(m.m[3][k])));
}

// Four grid points of a column at once (j to j + 3), every operation the one of
// CastTunnelPoint in the same order, in the four lanes of a register: the same
// rounded results, with the square root and the four divisions four at a time.
// Rounding to bytes and the direction's table go lane by lane.
__attribute__((target("avx2"))) void CastTunnelFourAvx2(const TunnelEye& eye, const DirectionSteps& steps, const Matrix4& m, int i, int j) {
  const __m256d px = _mm256_set1_pd(eye.px), py = _mm256_set1_pd(eye.py), pz = _mm256_set1_pd(eye.pz);
  const double x = static_cast<float>(i - 39), z = 100.0f;
  const __m256d y = _mm256_setr_pd(static_cast<float>(j - 24), static_cast<float>(j - 23), static_cast<float>(j - 22),
                                   static_cast<float>(j - 21));
  const __m256d dx = Along(m, x, y, z, 0), dy = Along(m, x, y, z, 1), dz = Along(m, x, y, z, 2);
  const __m256d a = Singles(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)));
  const __m256d b = Singles(_mm256_mul_pd(_mm256_set1_pd(2.0), _mm256_add_pd(_mm256_mul_pd(px, dx), _mm256_mul_pd(py, dy))));
  const __m256d disc = Singles(_mm256_sub_pd(_mm256_mul_pd(b, b), _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(4.0), a), _mm256_set1_pd(eye.c))));
  // Where the ray misses the square root is NaN, and that lane's results are not used.
  const __m256d root = _mm256_sqrt_pd(disc);
  const __m256d denominator = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), a), _mm256_set1_pd(1.0));
  const __m256d minusB = _mm256_sub_pd(_mm256_setzero_pd(), b);
  const __m256d t1 = Singles(_mm256_div_pd(_mm256_add_pd(minusB, root), denominator));
  const __m256d t2 = Singles(_mm256_div_pd(_mm256_sub_pd(minusB, root), denominator));
  const __m256d t = _mm256_min_pd(t1, t2);  // t1 < t2 ? t1 : t2, NaN included
  const __m256d hx = Singles(_mm256_add_pd(_mm256_add_pd(px, _mm256_mul_pd(t, dx)), _mm256_set1_pd(1.0)));
  const __m256d hy = Singles(_mm256_add_pd(py, _mm256_mul_pd(t, dy)));
  const __m256d hz = Singles(_mm256_add_pd(pz, _mm256_mul_pd(t, dz)));
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  alignas(32) double u[4], quotient[4], shade[4], discs[4];
  _mm256_store_pd(u, _mm256_mul_pd(_mm256_and_pd(hz, absMask), _mm256_set1_pd(0.4)));
  _mm256_store_pd(quotient, _mm256_div_pd(hy, hx));
  const __m256d shadeSteps = _mm256_div_pd(_mm256_set1_pd(255.0), _mm256_add_pd(_mm256_and_pd(t, absMask), _mm256_set1_pd(1.0)));
  const __m256d whole = _mm256_round_pd(shadeSteps, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  _mm256_store_pd(shade, _mm256_mul_pd(_mm256_add_pd(whole, _mm256_set1_pd(1.0)), _mm256_set1_pd(2.0)));
  _mm256_store_pd(discs, disc);
  for (int k = 0; k < 4; ++k) {
    WarpCell& cell = WarpCellAt(i, j + k);
    if (discs[k] < 0.0) {
      cell.u = 128;
      cell.v = 128;
      continue;
    }
    cell.u = RoundToByte(u[k]);
    cell.v = DirectionByteIn(steps, quotient[k]);
    cell.shade = RoundToByte(shade[k]);
  }
}
#endif

}  // namespace

void CastTunnelGridAs(PixelForm form, Vector3 eye, const Matrix4& eyeMatrix) {
  const TunnelEye at = TunnelEyeAt(eye);
  const DirectionSteps& steps = Steps();
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    constexpr int Fours = WarpGridRows / 4 * 4;
    for (int i = 0; i < WarpGridColumns; ++i) {
      for (int j = 0; j < Fours; j += 4) CastTunnelFourAvx2(at, steps, eyeMatrix, i, j);
      for (int j = Fours; j < WarpGridRows; ++j) CastTunnelPoint(at, steps, eyeMatrix, i, j);
    }
    return;
  }
#endif
  (void)form;
  for (int i = 0; i < WarpGridColumns; ++i) {
    for (int j = 0; j < WarpGridRows; ++j) CastTunnelPoint(at, steps, eyeMatrix, i, j);
  }
}

void CastTunnelGrid(Vector3 eye, const Matrix4& eyeMatrix) { CastTunnelGridAs(WidestPixelForm(), eye, eyeMatrix); }

namespace {

void CastPlanePoint(Vector3 eye, const Matrix4& eyeMatrix, int i, int j) {
  const double px = eye.x, py = eye.y, pz = eye.z;
  WarpCell& cell = WarpCellAt(i, j);
  Vector3 d = RayDirection(eyeMatrix, i, j);
  if (d.y == 0.0f) d.y = 1.0f;
  const float t = Single((10.0 - py) / double(d.y));
  float x = Single(px + double(t) * d.x + 1.0);
  const float z = Single(pz + double(t) * d.z);
  if (x == 0.0f) x = 1.0f;
  cell.u = RoundToByte(4.0 * double(x));
  cell.v = RoundToByte(4.0 * double(z));
  const double shade = RoundToWhole(255.0 / (std::fabs(double(t)) + 1.0));
  cell.shade = shade <= 254.0 ? static_cast<uint8_t>(shade) : (std::isnan(shade) ? 0 : 254);
}

#if defined(__SSE2__)
// Four grid points of a column at once, as CastTunnelFourAvx2 does for the tunnel.
__attribute__((target("avx2"))) void CastPlaneFourAvx2(Vector3 eye, const Matrix4& m, int i, int j) {
  const __m256d px = _mm256_set1_pd(eye.x), py = _mm256_set1_pd(eye.y), pz = _mm256_set1_pd(eye.z);
  const double x = static_cast<float>(i - 39), z = 100.0f;
  const __m256d y = _mm256_setr_pd(static_cast<float>(j - 24), static_cast<float>(j - 23), static_cast<float>(j - 22),
                                   static_cast<float>(j - 21));
  const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
  const __m256d dx = Along(m, x, y, z, 0), dz = Along(m, x, y, z, 2);
  __m256d dy = Along(m, x, y, z, 1);
  dy = _mm256_blendv_pd(dy, one, _mm256_cmp_pd(dy, zero, _CMP_EQ_OQ));
  const __m256d t = Singles(_mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(10.0), py), dy));
  __m256d hx = Singles(_mm256_add_pd(_mm256_add_pd(px, _mm256_mul_pd(t, dx)), one));
  const __m256d hz = Singles(_mm256_add_pd(pz, _mm256_mul_pd(t, dz)));
  hx = _mm256_blendv_pd(hx, one, _mm256_cmp_pd(hx, zero, _CMP_EQ_OQ));
  const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  alignas(32) double u[4], v[4], shade[4];
  _mm256_store_pd(u, _mm256_mul_pd(_mm256_set1_pd(4.0), hx));
  _mm256_store_pd(v, _mm256_mul_pd(_mm256_set1_pd(4.0), hz));
  const __m256d steps = _mm256_div_pd(_mm256_set1_pd(255.0), _mm256_add_pd(_mm256_and_pd(t, absMask), one));
  _mm256_store_pd(shade, _mm256_round_pd(steps, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
  for (int k = 0; k < 4; ++k) {
    WarpCell& cell = WarpCellAt(i, j + k);
    cell.u = RoundToByte(u[k]);
    cell.v = RoundToByte(v[k]);
    cell.shade = shade[k] <= 254.0 ? static_cast<uint8_t>(shade[k]) : (std::isnan(shade[k]) ? 0 : 254);
  }
}
#endif

}  // namespace

void CastPlaneGridAs(PixelForm form, Vector3 eye, const Matrix4& eyeMatrix) {
#if defined(__SSE2__)
  if (form == PixelForm::Avx2 && PixelFormRuns(form)) {
    constexpr int Fours = WarpGridRows / 4 * 4;
    for (int i = 0; i < WarpGridColumns; ++i) {
      for (int j = 0; j < Fours; j += 4) CastPlaneFourAvx2(eye, eyeMatrix, i, j);
      for (int j = Fours; j < WarpGridRows; ++j) CastPlanePoint(eye, eyeMatrix, i, j);
    }
    return;
  }
#endif
  (void)form;
  for (int i = 0; i < WarpGridColumns; ++i) {
    for (int j = 0; j < WarpGridRows; ++j) CastPlanePoint(eye, eyeMatrix, i, j);
  }
}

void CastPlaneGrid(Vector3 eye, const Matrix4& eyeMatrix) { CastPlaneGridAs(WidestPixelForm(), eye, eyeMatrix); }
