#include "fx/ray_casters.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "base/round_half_even.h"
#include "fx/warp_grid.h"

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

const DirectionSteps& Steps() {
  static const DirectionSteps steps = [] {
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
  }();
  return steps;
}

}  // namespace

uint8_t DirectionByte(double quotient) {
  const DirectionSteps& steps = Steps();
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

namespace {

// The ray direction of grid point (i, j).
Vector3 RayDirection(const Matrix4& eyeMatrix, int i, int j) {
  return TransformPoint(eyeMatrix, MakeVector(static_cast<float>(i - 39), static_cast<float>(j - 24), 100.0f));
}

}  // namespace

void CastTunnelGrid(Vector3 eye, const Matrix4& eyeMatrix) {
  const double px = eye.x, py = eye.y, pz = eye.z;
  const float c = Single(px * px + py * py - 40000.0);
  for (int i = 0; i < WarpGridColumns; ++i) {
    for (int j = 0; j < WarpGridRows; ++j) {
      WarpCell& cell = WarpCellAt(i, j);
      const Vector3 d = RayDirection(eyeMatrix, i, j);
      const double dx = d.x, dy = d.y, dz = d.z;
      const float a = Single(dx * dx + dy * dy);
      const float b = Single(2.0 * (px * dx + py * dy));
      const float disc = Single(double(b) * b - 4.0 * double(a) * c);
      if (disc < 0.0f) {
        cell.u = 128;
        cell.v = 128;
        continue;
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
      cell.v = DirectionByte(double(y) / double(x));
      cell.shade = RoundToByte((RoundToWhole(255.0 / (std::fabs(double(t)) + 1.0)) + 1.0) * 2.0);
    }
  }
}

void CastPlaneGrid(Vector3 eye, const Matrix4& eyeMatrix) {
  const double px = eye.x, py = eye.y, pz = eye.z;
  for (int i = 0; i < WarpGridColumns; ++i) {
    for (int j = 0; j < WarpGridRows; ++j) {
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
  }
}
