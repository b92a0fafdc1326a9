#include "fx/roto_zoom.h"

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"

namespace {
// Each of the four products is divided on its own, so every quotient depends
// on one coordinate only: a table per column and per row makes the per-pixel
// work two additions, with the same truncated quotients.
int32_t ColumnU[FrameWidth];   // (c dx) div zoom + 160
int32_t ColumnV[FrameWidth];   // (s dx) div zoom
int32_t RowU[FrameHeight];     // (s dy) div zoom
int32_t RowV[FrameHeight];     // (c dy) div zoom + 100
}  // namespace

void RotoZoom(const uint32_t* source, uint8_t angle, uint8_t zoom) {
  if (zoom == 0) return;
  const int32_t c = NegCosineTable[angle];
  const int32_t s = SineTable[angle];
  const int32_t z = zoom;
  for (int x = 0; x < FrameWidth; ++x) {
    const int32_t dx = x - FrameWidth / 2;
    ColumnU[x] = c * dx / z + FrameWidth / 2;
    ColumnV[x] = s * dx / z;
  }
  for (int y = 0; y < FrameHeight; ++y) {
    const int32_t dy = y - FrameHeight / 2;
    RowU[y] = s * dy / z;
    RowV[y] = c * dy / z + FrameHeight / 2;
  }
  for (int y = 0; y < FrameHeight; ++y) {
    const int32_t rowU = RowU[y];
    const int32_t rowV = RowV[y];
    uint32_t* target = FrameBuffer + y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x) {
      const int32_t u = ColumnU[x] + rowU;
      const int32_t v = rowV - ColumnV[x];
      // 0 < u < 320 and 0 < v < 200 in one unsigned comparison each.
      if (static_cast<uint32_t>(u - 1) < FrameWidth - 1 && static_cast<uint32_t>(v - 1) < FrameHeight - 1) {
        target[x] = (target[x] & 0xFF000000u) | (source[v * FrameWidth + u] & 0x00FFFFFFu);
      }
    }
  }
}
