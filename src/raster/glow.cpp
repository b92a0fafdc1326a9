#include "raster/glow.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/frame_buffer.h"

namespace {

// What a glow of radius TableRadius adds at squared distance s from its centre:
// round(radius - sqrt(s)) x 10 in 8 bits, for s from 0 to radius squared. A scene
// draws a hundred glows of one radius a frame, so each is a lookup, not a root.
uint8_t GlowAdd[255 * 255 + 1];
int TableRadius = -1;

void PrepareGlowAdd(int r) {
  if (r == TableRadius) return;
  for (int s = 0; s <= r * r; ++s) GlowAdd[s] = static_cast<uint8_t>(std::lrint(r - std::sqrt(double(s))) * 10);
  TableRadius = r;
}

// add3 (the same byte in blue, green and red, fourth byte 0) added to each colour
// byte of pixel, each limited to 255, in one 32-bit word: the low 7 bits of each
// byte are summed apart, the top bits joined to that, and a byte whose sum carried
// out of bit 7 becomes 255. The fourth byte stays.
inline uint32_t AddLimited(uint32_t pixel, uint32_t add3) {
  constexpr uint32_t Low7 = 0x007F7F7Fu, Top = 0x00808080u;
  const uint32_t low = (pixel & Low7) + (add3 & Low7);
  const uint32_t sum = low ^ ((pixel ^ add3) & Top);
  const uint32_t carried = ((pixel & add3) | ((pixel ^ add3) & low)) & Top;
  return (pixel & 0xFF000000u) | sum | (carried >> 7) * 0xFFu;
}

// The glows the scenes draw (radius at most 25, so that radius x 10 fits in a
// byte) as a square of words, row j + radius and column i + radius holding what
// the pixel at (cx + i, cy + j) gets in each colour byte, 0 outside the circle:
// a glow is then a saturating add of the square's rows, clipped to the screen.
constexpr int SquareRadiusLimit = 25;
constexpr int SquareSide = 2 * SquareRadiusLimit + 1;
uint32_t GlowSquare[SquareSide][SquareSide];
int SquareRadius = -1;

void PrepareGlowSquare(int r) {
  if (r == SquareRadius) return;
  PrepareGlowAdd(r);
  for (int j = -r; j <= r; ++j) {
    for (int i = -r; i <= r; ++i) {
      const int squared = i * i + j * j;
      GlowSquare[j + r][i + r] = squared > r * r ? 0 : GlowAdd[squared] * 0x010101u;
    }
  }
  SquareRadius = r;
}

// Adding 0 changes nothing, so the corners outside the circle may be added too.
void AddRow(uint32_t* pixels, const uint32_t* adds, int count) {
  int k = 0;
#if defined(__SSE2__)
  for (; k + 4 <= count; k += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(adds + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k), _mm_adds_epu8(p, a));
  }
#endif
  for (; k < count; ++k) pixels[k] = AddLimited(pixels[k], adds[k]);
}

// Any radius, pixel by pixel.
void DrawLargeGlow(uint16_t cx, uint16_t cy, int r, uint32_t* frameBuffer) {
  PrepareGlowAdd(r);
  for (int i = -r; i <= r; ++i) {
    const int x = cx + i;
    if (x < 0 || x >= FrameWidth) continue;
    // The rows of the column within the radius and on the screen.
    int j0 = -r, j1 = r;
    if (cy + j0 < 0) j0 = -cy;
    if (cy + j1 >= FrameHeight) j1 = FrameHeight - 1 - cy;
    if (j0 > j1) continue;
    uint32_t* pixel = frameBuffer + (cy + j0) * FrameWidth + x;
    for (int j = j0; j <= j1; ++j, pixel += FrameWidth) {
      const int squared = i * i + j * j;
      if (squared > r * r) continue;
      *pixel = AddLimited(*pixel, GlowAdd[squared] * 0x010101u);
    }
  }
}

}  // namespace

void DrawGlow(uint16_t cx, uint16_t cy, uint8_t radius, uint32_t* frameBuffer) {
  const int r = radius;
  if (r > SquareRadiusLimit) {
    DrawLargeGlow(cx, cy, r, frameBuffer);
    return;
  }
  PrepareGlowSquare(r);
  const int left = cx - r;
  const int x0 = left < 0 ? 0 : left;
  const int x1 = cx + r < FrameWidth ? cx + r : FrameWidth - 1;
  if (x0 > x1) return;
  for (int j = -r; j <= r; ++j) {
    const int y = cy + j;
    if (y < 0 || y >= FrameHeight) continue;
    AddRow(frameBuffer + y * FrameWidth + x0, &GlowSquare[j + r][x0 - left], x1 - x0 + 1);
  }
}
