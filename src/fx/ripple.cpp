#include "fx/ripple.h"

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"

namespace {

uint8_t HeightField[FramePixels];  // scratch of one call
uint8_t ColumnWave[FrameWidth];
uint8_t RowWave[FrameHeight];

uint8_t Wave(int32_t m) { return WaveTable[(static_cast<uint32_t>(m) >> 4) & 0xFF]; }

// Folds a displaced coordinate back into 0..limit (limit being 319 or 199).
// Below 0 it is raised by limit as often as it takes: a single step, which is
// all gentle ripples need, would leave steep ones outside the source.
int Wrap(int value, int limit) {
  if (value < 0) {
    value += limit;
    if (value < 0) value = (value % limit + limit) % limit;
  } else if (value > limit) {
    value %= limit;
  }
  return value;
}

}  // namespace

void RippleDistort(const uint32_t* source, uint8_t a, uint8_t b, uint8_t c) {
  const int32_t s = WaveTable[c];
  for (int x = 0; x < FrameWidth; ++x) ColumnWave[x] = Wave((x - a) * s);
  for (int y = 0; y < FrameHeight; ++y) RowWave[y] = Wave((y - b) * s);
  for (int y = 0; y < FrameHeight; ++y) {
    uint8_t* heights = HeightField + y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x) heights[x] = static_cast<uint8_t>((ColumnWave[x] + RowWave[y]) >> 1);
  }
  for (int y = 0; y < FrameHeight - 1; ++y) {
    const uint8_t* heights = HeightField + y * FrameWidth;
    uint32_t* target = WorkBuffer + y * FrameWidth;
    for (int x = 0; x < FrameWidth - 1; ++x) {
      const int h = heights[x];
      const int sx = Wrap(heights[x + 1] - h + x, FrameWidth - 1);
      const int sy = Wrap(heights[x + FrameWidth] - h + y, FrameHeight - 1);
      target[x] = source[sy * FrameWidth + sx];
    }
  }
}
