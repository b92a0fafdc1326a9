#include "fx/sine_warp.h"

#include "fx/lookup_tables.h"
#include "fx/warp_grid.h"

namespace {
// k mod 256 on the two's-complement bits: right for negative sums too.
int Sin(int32_t k) { return SineTable[static_cast<uint32_t>(k) & 0xFF]; }
int NegCos(int32_t k) { return NegCosineTable[static_cast<uint32_t>(k) & 0xFF]; }
}  // namespace

void SineWarpGrid(uint32_t k1, uint32_t k2) {
  // Only the low 8 bits of the phases matter.
  const int32_t p1 = static_cast<int32_t>(k1 & 0xFF);
  const int32_t p2 = static_cast<int32_t>(k2 & 0xFF);
  const int sinK2 = Sin(p2);
  const int sinK1Quarter = Sin(p1 + 64);
  for (int i = 0; i < WarpGridColumns; ++i) {
    for (int j = 0; j < WarpGridRows; ++j) {
      WarpCell& cell = WarpCellAt(i, j);
      cell.u = static_cast<uint8_t>(Sin(Sin(4 * j + p1) + 4 * i) + NegCos(sinK2 + 4 * j));
      cell.v = static_cast<uint8_t>(Sin(Sin(4 * j + p2) + 4 * i) + NegCos(sinK1Quarter + 4 * j));
    }
  }
}
