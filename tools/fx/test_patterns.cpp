/*
 * Computes the two built-in pictures pixel by pixel, later rules overwriting earlier ones; the
 * caller frees them with FreePicture.
 */
#include "test_patterns.h"

namespace {
// Blue is the low byte and the top byte stays 0. Each channel must be 0 to 255, or it spills into
// its neighbours.
uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(r) << 16);
}
}  // namespace

Picture MakeTestPicture() {
  Picture picture = MakePicture(320, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint32_t pixel = Rgb(60 + y / 2, 40 + x * 180 / 319, 220 - x * 100 / 319);
      if (x % 20 == 0 || y % 20 == 0) pixel = Rgb(255, 255, 255);
      if (x >= 10 && x < 50 && y >= 10 && y < 40) pixel = Rgb(230, 20, 20);
      const int dx = x - 160, dy = y - 100;
      // Comes last so that the disc also covers the white grid lines.
      if (dx * dx + dy * dy < 30 * 30) pixel = 0;
      picture.pixels[y * 320 + x] = pixel;
    }
  }
  return picture;
}

Picture MakeTestTexture() {
  Picture texture = MakePicture(256, 256);
  for (int r = 0; r < 256; ++r) {
    for (int c = 0; c < 256; ++c) {
      const bool dark = ((c / 32) + (r / 32)) % 2 == 0;
      uint32_t texel = dark ? Rgb(30 + c / 4, 40, 90 + r / 4) : Rgb(250, 200 - c / 3, 60 + r / 2);
      if (c % 64 == 0 || r % 64 == 0) texel = Rgb(255, 255, 255);
      texture.pixels[r * 256 + c] = texel;
    }
  }
  return texture;
}
