#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
