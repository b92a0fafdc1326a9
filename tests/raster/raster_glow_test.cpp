#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/glow.h"
#include "raster_test_frame.h"

namespace {

using rastertest::GuardedFrame;

uint8_t Channel(const GuardedFrame& frame, int x, int y, int byte) {
  return static_cast<uint8_t>(frame.At(x, y) >> (8 * byte));
}

TEST(Glow, RadiusTenAtTheCentre) {
  GuardedFrame frame;
  frame.Reset(0x77000000);  // fourth byte set, colour black
  DrawGlow(160, 100, 10, frame.pixels);
  const struct {
    int dx, dy;
    int add;
  } cases[] = {{0, 0, 100}, {1, 1, 90}, {3, 4, 50}, {-6, 8, 0}, {0, -10, 0}, {6, 6, 20}, {-6, -6, 20}, {7, 7, 0}};
  for (const auto& c : cases) {
    for (int byte = 0; byte < 3; ++byte) {
      EXPECT_EQ(Channel(frame, 160 + c.dx, 100 + c.dy, byte), c.add) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(Channel(frame, 160 + c.dx, 100 + c.dy, 3), 0x77);
  }
  // Outside the radius nothing changes.
  EXPECT_EQ(frame.At(171, 100), 0x77000000u);
  EXPECT_EQ(frame.At(168, 108), 0x77000000u);
}

TEST(Glow, AddsAndLimitsTo255) {
  GuardedFrame frame;
  frame.Reset(0xAAC8C8C8);  // 200 in every colour byte
  DrawGlow(50, 50, 10, frame.pixels);
  EXPECT_EQ(frame.At(50, 50), 0xAAFFFFFFu);
  EXPECT_EQ(frame.At(53, 54), 0xAAFAFAFAu);  // 200 + 50
}

TEST(Glow, CornersAndFarCentres) {
  const struct {
    const char* name;
    uint16_t cx, cy;
    int pixels;  // changed pixels
  } cases[] = {
      // Quarter discs: the points with i, j >= 0 and round(10 - distance) > 0.
      {"top left", 0, 0, 0},
      {"bottom right", 319, 199, 0},
      {"minus one", 65535, 100, -1},
      {"far below", 100, 65000, -1},
  };
  int quarter = 0;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j)
      if (i * i + j * j <= 100 && std::lrint(10 - std::sqrt(i * i + j * j)) > 0) ++quarter;
  for (const auto& c : cases) {
    GuardedFrame frame;
    DrawGlow(c.cx, c.cy, 10, frame.pixels);
    EXPECT_TRUE(frame.GuardsIntact()) << c.name;
    int changed = 0;
    for (uint32_t p : frame.pixels) changed += p != 0;
    EXPECT_EQ(changed, c.pixels < 0 ? 0 : quarter) << c.name;
  }
}

// The glow as written out: every offset of the square, the circle test, the
// screen test, round(radius - distance) x 10 in 8 bits, then each colour byte
// limited to 255.
void ReferenceGlow(uint16_t cx, uint16_t cy, int r, uint32_t* frame) {
  for (int i = -r; i <= r; ++i) {
    for (int j = -r; j <= r; ++j) {
      if (i * i + j * j > r * r) continue;
      const int x = cx + i, y = cy + j;
      if (y < 0 || y >= FrameHeight || x < 0 || x >= FrameWidth) continue;
      const uint8_t add = static_cast<uint8_t>(std::lrint(r - std::sqrt(double(i * i + j * j))) * 10);
      uint8_t* bytes = reinterpret_cast<uint8_t*>(&frame[y * FrameWidth + x]);
      for (int k = 0; k < 3; ++k) bytes[k] = static_cast<uint8_t>(bytes[k] + add > 255 ? 255 : bytes[k] + add);
    }
  }
}

// Every colour byte value meets every value a glow can add (radii up to 255 add
// any multiple of 10 modulo 256), near the edges and the corners as well.
TEST(Glow, EveryRadiusAndByteAsWrittenOut) {
  GuardedFrame frame;
  std::vector<uint32_t> expected(FramePixels);
  const uint16_t centres[][2] = {{160, 100}, {0, 0}, {319, 199}, {3, 197}, {316, 2}, {400, 100}, {65535, 65535}};
  for (int r = 0; r <= 255; r += (r < 30 ? 1 : 15)) {
    for (const auto& c : centres) {
      for (int n = 0; n < FramePixels; ++n) {
        const uint32_t v = static_cast<uint32_t>(n) * 2654435761u;
        frame.pixels[n] = (v & 0xFF000000u) | ((n & 0xFF) * 0x010101u ^ (v & 0x00FFFF00u));
      }
      std::copy(std::begin(frame.pixels), std::end(frame.pixels), expected.begin());
      DrawGlow(c[0], c[1], static_cast<uint8_t>(r), frame.pixels);
      ReferenceGlow(c[0], c[1], r, expected.data());
      int differ = 0;
      for (int n = 0; n < FramePixels; ++n) differ += frame.pixels[n] != expected[n];
      EXPECT_EQ(differ, 0) << "radius " << r << " at " << c[0] << "," << c[1];
      EXPECT_TRUE(frame.GuardsIntact());
    }
  }
}

}  // namespace
