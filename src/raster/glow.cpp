#include "raster/glow.h"

#include <cmath>

#include "base/frame_buffer.h"

void DrawGlow(uint16_t cx, uint16_t cy, uint8_t radius, uint32_t* frameBuffer) {
  const int r = radius;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(frameBuffer);
  for (int i = -r; i <= r; ++i) {
    const int x = cx + i;
    for (int j = -r; j <= r; ++j) {
      const int squared = i * i + j * j;
      if (squared > r * r) continue;
      const int y = cy + j;
      if (y < 0 || y >= FrameHeight || x < 0 || x >= FrameWidth) continue;
      const uint8_t add = static_cast<uint8_t>(std::lrint(r - std::sqrt(double(squared))) * 10);
      uint8_t* pixel = bytes + (y * FrameWidth + x) * 4;
      for (int k = 0; k < 3; ++k) {
        const int sum = pixel[k] + add;
        pixel[k] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
      }
    }
  }
}
