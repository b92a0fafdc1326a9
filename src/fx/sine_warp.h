#pragma once
// The wobbling grid: texture coordinates from nested sine-table lookups.
#include <cstdint>

// For every grid point (i, j), with Sin(k) = SineTable[k mod 256] and
// NegCos(k) = NegCosineTable[k mod 256] taken as signed numbers:
//   u = Sin(Sin(4j + k1) + 4i) + NegCos(Sin(k2) + 4j)
//   v = Sin(Sin(4j + k2) + 4i) + NegCos(Sin(k1 + 64) + 4j)
// each stored as its low 8 bits. Shade bytes keep their values.
void SineWarpGrid(uint32_t k1, uint32_t k2);
