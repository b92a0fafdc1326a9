#include "fx/blits.h"

#include "app/frame_buffer.h"

namespace {

// The part of a picture placed at (x, y) that lies inside the frame buffer:
// picture columns i0..i1-1 and rows j0..j1-1 (empty when i0 >= i1 or j0 >= j1).
struct ClipRect {
  int i0, i1, j0, j1;
};

ClipRect ClipToFrame(const Picture& picture, int x, int y) {
  ClipRect r;
  r.i0 = x < 0 ? -x : 0;
  r.j0 = y < 0 ? -y : 0;
  r.i1 = picture.width;
  r.j1 = picture.height;
  if (x + r.i1 > FrameWidth) r.i1 = FrameWidth - x;
  if (y + r.j1 > FrameHeight) r.j1 = FrameHeight - y;
  return r;
}

// Runs pixelOp(destination, source) over every visible pixel of the picture at (x, y).
template <typename PixelOp>
void ForEachVisiblePixel(const Picture& picture, int x, int y, PixelOp pixelOp) {
  if (picture.pixels == nullptr) return;
  const ClipRect r = ClipToFrame(picture, x, y);
  if (r.i0 >= r.i1 || r.j0 >= r.j1) return;
  for (int j = r.j0; j < r.j1; ++j) {
    const uint32_t* source = picture.pixels + static_cast<long>(j) * picture.width;
    uint32_t* target = FrameBuffer + (y + j) * FrameWidth + x;
    for (int i = r.i0; i < r.i1; ++i) target[i] = pixelOp(target[i], source[i]);
  }
}

constexpr uint32_t FourthByte = 0xFF000000u;

}  // namespace

void BlitScaled(const Picture& picture, int16_t x, int16_t y, uint16_t brightness) {
  const uint32_t b = brightness;
  ForEachVisiblePixel(picture, x, y, [b](uint32_t target, uint32_t source) {
    const uint32_t blue = ((source & 0xFF) * b >> 8) & 0xFF;
    const uint32_t green = (((source >> 8) & 0xFF) * b >> 8) & 0xFF;
    const uint32_t red = (((source >> 16) & 0xFF) * b >> 8) & 0xFF;
    return (target & FourthByte) | blue | (green << 8) | (red << 16);
  });
}

void BlitAdditive(const Picture& picture, int16_t x, int16_t y, uint16_t addend) {
  const uint32_t a = addend;
  auto add = [a](uint32_t channel) {
    const uint32_t sum = channel + a;
    return sum > 255 ? 255u : sum;
  };
  ForEachVisiblePixel(picture, x, y, [add](uint32_t target, uint32_t source) {
    return (target & FourthByte) | add(source & 0xFF) | (add((source >> 8) & 0xFF) << 8) |
           (add((source >> 16) & 0xFF) << 16);
  });
}

void BlitKeyed(const Picture& picture, int16_t x, int16_t y, uint32_t key) {
  ForEachVisiblePixel(picture, x, y,
                      [key](uint32_t target, uint32_t source) { return source != key ? source : target; });
}

void HLine(uint16_t y, uint16_t x, uint16_t n, uint32_t value) {
  if (y >= FrameHeight || x >= FrameWidth) return;
  const int end = x + n > FrameWidth ? FrameWidth : x + n;
  uint32_t* row = FrameBuffer + y * FrameWidth;
  for (int i = x; i < end; ++i) row[i] = value;
}

namespace {

constexpr int BlurFirst = 1;
constexpr int BlurEnd = FramePixels - FrameWidth;  // the last row is left alone

// Channel-wise floor((a + b) / 2) of blue, green and red, fourth byte 0.
inline uint32_t AverageColour(uint32_t a, uint32_t b) {
  return (a & b & 0x00FFFFFFu) + (((a ^ b) & 0x00FEFEFEu) >> 1);
}

}  // namespace

void BlurRows() {
  uint32_t left = FrameBuffer[BlurFirst - 1];
  for (int n = BlurFirst; n < BlurEnd; ++n) {
    left = AverageColour(left, FrameBuffer[n + 1]);
    FrameBuffer[n] = left;
  }
}

void BlurRowsRepeated(int passes) {
  for (int p = 0; p < passes; ++p) BlurRows();
}
