#include "fx/ray_casters.h"

#include <cmath>
#include <cstring>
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
struct DirectionSteps {
  double least[256];
};

const DirectionSteps& Steps() {
  static const DirectionSteps steps = [] {
    DirectionSteps made{};
    auto valueOf = [](uint64_t bits) {
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    };
    for (int k = 0; k < 256; ++k) {
      uint64_t below = 0, at = 0x7FF0000000000000u;  // count(0) = 0 <= k < 256 = count(infinity)
      while (at - below > 1) {
        const uint64_t middle = below + (at - below) / 2;
        if (DirectionCount(valueOf(middle)) > k) {
          at = middle;
        } else {
          below = middle;
        }
      }
      made.least[k] = valueOf(at);
    }
    return made;
  }();
  return steps;
}

}  // namespace

uint8_t DirectionByte(double quotient) {
  const double* least = Steps().least;
  const double a = std::fabs(quotient);
  if (!(a < least[255])) return 0;  // 256 is stored as 0, and NaN gives 0 too
  int count = 0;
  for (int step = 128; step > 0; step >>= 1) {
    if (least[count + step - 1] <= a) count += step;
  }
  return static_cast<uint8_t>(count);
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
