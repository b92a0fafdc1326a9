// Ripple distortion: where each work-buffer pixel is taken from, the wraps at
// the edges, the untouched last column and row, and bounds for any parameters.
#include "fx/ripple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/frame_buffer.h"
#include "fx_fixtures.h"

namespace {

TEST(RippleDistort, SourcePixelsAtFlatSpotsAndEdges) {
  // The tables are computed before the first call, since the effect's result depends on them; the
  // later tests repeat this call so that each can run alone.
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  // The fields a, b and c are passed to RippleDistort in that order. Work-buffer pixel (x, y) is
  // then expected to hold source pixel (sx, sy).
  struct Case {
    const char* name;
    uint8_t a, b, c;
    int x, y, sx, sy;
  };
  // Each edge case also moves the other coordinate, so both are checked. On the right edge 315 + 5
  // = 320 and 320 mod 319 = 1, while row 15 moves to 17. On the left edge 0 - 3 + 319 = 316.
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
  // The counter is an int because a uint8_t could not reach 256 and the loop would not end. Steps
  // of 3 still include 255.
  for (int c = 0; c < 256; c += 3) {
    for (int ab : {0, 77, 255}) {
      SCOPED_TRACE(testing::Message() << "c " << c << " a b " << ab);
      // The marker has fourth byte 0xFF while source pixels have 0x5A, so a pixel the effect
      // skipped cannot pass for a copied one.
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

namespace {

// The eight-pixel form against the one-pixel form over every slope of the waves and
// phases across the screen, steep ripples wrapping twice among them.
TEST(RippleDistort, WideFormSameAsOneAtATime) {
  if (!PixelFormRuns(PixelForm::Avx2)) GTEST_SKIP() << "this processor lacks AVX2";
  fxtest::ComputeTablesOnce();
  std::vector<uint32_t> source(FramePixels), expected(FramePixels);
  std::mt19937 random(230);
  for (uint32_t& p : source) p = random();
  int differ = 0;
  for (int c = 0; c < 256; ++c) {
    // The seed is fixed, so a failing set of parameters comes back on the next run.
    const uint8_t a = static_cast<uint8_t>(random()), b = static_cast<uint8_t>(random());
    // Both forms start from the same fill. Pixels that neither writes then compare equal, and a
    // stray write by just one of them shows.
    for (uint32_t& p : WorkBuffer) p = 0x12345678u;
    RippleDistortAs(PixelForm::OneAtATime, source.data(), a, b, static_cast<uint8_t>(c));
    // Both forms write to WorkBuffer, so the first result must be copied out before the second
    // run.
    std::copy(WorkBuffer, WorkBuffer + FramePixels, expected.begin());
    for (uint32_t& p : WorkBuffer) p = 0x12345678u;
    RippleDistortAs(PixelForm::Avx2, source.data(), a, b, static_cast<uint8_t>(c));
    differ += !std::equal(expected.begin(), expected.end(), WorkBuffer);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
