#pragma once
// Noise that tiles: every function here repeats with the period it is given (in
// lattice cells), so textures made from it join without a seam. Integer hashing,
// no random generator: the same values on every run.
#include <cstdint>

uint32_t HashCell(int x, int y, uint32_t seed);
// 0..1 from a hash.
double HashUnit(int x, int y, uint32_t seed);

// Smooth value noise in 0..1 over a lattice of periodX x periodY cells.
double TileNoise(double x, double y, int periodX, int periodY, uint32_t seed);
inline double TileNoise(double x, double y, int period, uint32_t seed) { return TileNoise(x, y, period, period, seed); }
// Octaves of TileNoise, each twice as fine and half as strong; 0..1.
double TileFbm(double x, double y, int periodX, int periodY, int octaves, uint32_t seed);
inline double TileFbm(double x, double y, int period, int octaves, uint32_t seed) {
  return TileFbm(x, y, period, period, octaves, seed);
}

// Cellular noise: one jittered feature point per cell of a period x period lattice.
struct CellHit {
  double nearest;  // distance to the nearest point, in cells
  double second;   // to the second nearest
  uint32_t id;     // hash of the nearest point's cell
};
CellHit TileCells(double x, double y, int period, uint32_t seed);

double Smoothstep(double edge0, double edge1, double x);
double Clamp01(double x);
