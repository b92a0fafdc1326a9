#include "fx/polar_pattern.h"

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"

void PolarPattern(const PolarPoint points[4], uint8_t offset, const Picture& texture) {
  if (texture.pixels == nullptr || texture.width != 256 || texture.height != 256) return;
  // Table column x + px of each point; the table is stored column by column,
  // so walking y inside x reads all four streams in memory order.
  const uint8_t* columns[4];
  for (int k = 0; k < 4; ++k) {
    const int py = points[k].y <= FrameHeight ? points[k].y : FrameHeight;
    columns[k] = PolarTable + points[k].x * PolarTableStride + py * 2;
  }
  const uint32_t* texels = texture.pixels;
  for (int x = 0; x < FrameWidth; ++x) {
    const int base = x * PolarTableStride;
    uint32_t* target = FrameBuffer + x;
    for (int y = 0; y < FrameHeight; ++y) {
      const int at = base + y * 2;
      const uint32_t distance = columns[0][at] + columns[1][at] + columns[2][at] + columns[3][at] + offset;
      const uint32_t angle = columns[0][at + 1] + columns[1][at + 1] + columns[2][at + 1] + columns[3][at + 1];
      target[y * FrameWidth] = texels[(angle & 0xFF) * 256 + (distance & 0xFF)];
    }
  }
}
