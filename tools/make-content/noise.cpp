/*
 * Computes repeatable noise from integer hashes of lattice cells. A point is split into its cell
 * and its position inside it, and cell indices are wrapped into the period before hashing, so
 * opposite edges get the same values. The octave sum calls the value noise once per octave; the
 * cellular search hashes the nine cells around the point. No state is kept between calls.
 */
#include "noise.h"

#include <cmath>

namespace {
// The remainder takes the sign of value, so a negative one is lifted: -1 with period 4 gives 3.
int Wrap(int value, int period) {
  const int r = value % period;
  return r < 0 ? r + period : r;
}
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

uint32_t HashCell(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

double HashUnit(int x, int y, uint32_t seed) { return HashCell(x, y, seed) / 4294967296.0; }

double TileNoise(double x, double y, int periodX, int periodY, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = Fade(x - fx), ty = Fade(y - fy);
  const int x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
  const int y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
  const double a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
  const double c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
  const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

double TileFbm(double x, double y, int periodX, int periodY, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * TileNoise(x, y, periodX, periodY, seed + static_cast<uint32_t>(o) * 101u);
    total += weight;
    // Coordinates and periods double together, so each octave still closes on the same edge: x = 4
    // of 4 becomes 8 of 8.
    x *= 2;
    y *= 2;
    periodX *= 2;
    periodY *= 2;
    weight *= 0.5;
  }
  return sum / total;
}

CellHit TileCells(double x, double y, int period, uint32_t seed) {
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  CellHit hit{1e9, 1e9, 0};
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // The wrapped cell picks the hash while the unwrapped one places the point, so distances
      // stay right across the seam.
      const int cx = Wrap(ix + dx, period), cy = Wrap(iy + dy, period);
      const double px = ix + dx + 0.1 + 0.8 * HashUnit(cx, cy, seed);
      const double py = iy + dy + 0.1 + 0.8 * HashUnit(cx, cy, seed + 7);
      const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
      if (d < hit.nearest) {
        hit.second = hit.nearest;
        hit.nearest = d;
        hit.id = HashCell(cx, cy, seed + 13);
      } else if (d < hit.second) {
        hit.second = d;
      }
    }
  }
  return hit;
}

double Smoothstep(double edge0, double edge1, double x) {
  // The edges must differ, as their distance is the divisor.
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double Clamp01(double x) { return x < 0 ? 0 : x > 1 ? 1 : x; }
