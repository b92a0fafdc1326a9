// Ripple distortion: where each work-buffer pixel is taken from, the wraps at
// the edges, the untouched last column and row, and bounds for any parameters.
#include "fx/ripple.h"

#include <gtest/gtest.h>

#include "base/frame_buffer.h"
#include "fx_fixtures.h"

namespace {

TEST(RippleDistort, SourcePixelsAtFlatSpotsAndEdges) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  struct Case {
    const char* name;
    uint8_t a, b, c;
    int x, y, sx, sy;
  };
  const Case cases[] = {
      {"both slopes 0", 0, 0, 230, 18, 55, 18, 55},
      {"top edge, slope -2: 199 added", 0, 23, 230, 0, 0, 4, 197},
      {"left edge, slope -3: 319 added", 51, 0, 230, 0, 7, 316, 10},
      {"past the right edge: mod 319", 17, 0, 230, 315, 15, 1, 17},
      {"past the bottom edge: mod 199", 0, 46, 230, 18, 195, 18, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RippleDistort(source.pixels.data(), c.a, c.b, c.c);
    EXPECT_EQ(WorkBuffer[c.y * 320 + c.x], fxtest::CoordinatePixel(c.sx, c.sy));
  }
}

TEST(RippleDistort, AnyParametersReadInsideTheSourceAndSpareTheLastColumnAndRow) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  for (int c = 0; c < 256; c += 3) {
    for (int ab : {0, 77, 255}) {
      SCOPED_TRACE(testing::Message() << "c " << c << " a b " << ab);
      for (uint32_t& p : WorkBuffer) p = 0xFFFFFFFFu;
      RippleDistort(source.pixels.data(), static_cast<uint8_t>(ab), static_cast<uint8_t>(255 - ab),
                    static_cast<uint8_t>(c));
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          const uint32_t p = WorkBuffer[y * 320 + x];
          if (x == 319 || y == 199) {
            ASSERT_EQ(p, 0xFFFFFFFFu) << x << "," << y;
          } else {
            ASSERT_LT(fxtest::ColumnOf(p), 320) << x << "," << y;
            ASSERT_LT(fxtest::RowOf(p), 200) << x << "," << y;
            ASSERT_EQ(p >> 24, 0x5Au) << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
