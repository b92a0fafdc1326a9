// Rotation and zoom: which source pixel lands on each screen pixel at the
// angles and zooms whose mapping can be worked out by hand.
#include "fx/roto_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "base/frame_buffer.h"
#include "fx_fixtures.h"

namespace {

// The repeated byte serves twice: the whole value marks a pixel that was not drawn, and its top
// byte must survive on one that was.
constexpr uint32_t Untouched = 0x77777777u;

// The source pixel expected on screen pixel (x, y), or false where it stays untouched.
using Mapping = std::function<bool(int x, int y, int* u, int* v)>;

struct RotoCase {
  const char* name;
  uint8_t angle;
  uint8_t zoom;
  Mapping mapping;
};

TEST(RotoZoom, MapsScreenPixelsToSourcePixels) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  const RotoCase cases[] = {
      {"angle 0 zoom 64: half a turn", 0, 64,
       [](int x, int y, int* u, int* v) {
         *u = 320 - x;
         *v = 200 - y;
         // Column 0 would need source column 320, which is outside. The far corner (319, 199)
         // takes source pixel (1, 1).
         return x >= 1 && y >= 1;
       }},
      {"angle 64 zoom 64: a quarter turn", 64, 64,
       [](int x, int y, int* u, int* v) {
         *u = y + 60;
         *v = 260 - x;
         // Here u runs from 60 to 259 and is inside on each row, so x alone decides. x = 61 gives
         // v = 199 and x = 259 gives v = 1; x = 260 would give row 0, which is not drawn.
         return x >= 61 && x <= 259;
       }},
      {"angle 0 zoom 1: a 5 x 3 patch", 0, 1,
       [](int x, int y, int* u, int* v) {
         // Offsets are taken from the screen centre (160, 100), which maps to itself at any angle
         // and zoom listed here.
         const int dx = x - 160, dy = y - 100;
         *u = 160 - 64 * dx;
         *v = 100 - 64 * dy;
         // One screen step is 64 source pixels. dx = 2 gives column 32 and dx = 3 gives -32; dy =
         // -1 gives row 164 and dy = -2 gives 228.
         return dx >= -2 && dx <= 2 && dy >= -1 && dy <= 1;
       }},
      {"angle 0 zoom 128: twice the size", 0, 128,
       [](int x, int y, int* u, int* v) {
         // -64 dx / 128 truncates towards zero: dx = -1 and 1 both give 0.
         const int dx = x - 160, dy = y - 100;
         *u = 160 - dx / 2;
         *v = 100 - dy / 2;
         // Even the corners stay inside: x = 0 gives column 240 and x = 319 gives 81, y = 0 gives
         // row 150 and y = 199 gives 51.
         return true;
       }},
      {"angle 128 zoom 32: upright at half size", 128, 32,
       [](int x, int y, int* u, int* v) {
         const int dx = x - 160, dy = y - 100;
         *u = 160 + 2 * dx;
         *v = 100 + 2 * dy;
         // The limits are strict at 0 too, so x runs from 81 to 239 and y from 51 to 149.
         return *u > 0 && *u < 320 && *v > 0 && *v < 200;
       }},
  };
  for (const RotoCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t& p : FrameBuffer) p = Untouched;
    RotoZoom(source.pixels.data(), c.angle, c.zoom);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        int u = 0, v = 0;
        // The condition runs first and fills u and v, which are used only if it returns true. A
        // drawn pixel takes three colour bytes from the source and keeps the frame's fourth byte,
        // 0x77.
        const uint32_t expected =
            c.mapping(x, y, &u, &v) ? (0x77000000u | (fxtest::CoordinatePixel(u, v) & 0x00FFFFFFu)) : Untouched;
        ASSERT_EQ(FrameBuffer[y * 320 + x], expected) << x << "," << y;
      }
    }
  }
}

TEST(RotoZoom, EveryAngleAndZoomStaysInsideTheSource) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  for (int angle = 0; angle < 256; angle += 5) {
    for (int zoom : {1, 2, 3, 63, 64, 65, 157, 255}) {
      FillFrame(0);
      RotoZoom(source.pixels.data(), static_cast<uint8_t>(angle), static_cast<uint8_t>(zoom));
      for (uint32_t p : FrameBuffer) {
        // A pixel still 0 counts as not drawn. The rest must come from column 1 and row 1 onwards,
        // because source column 0 and row 0 are left out, as in the mappings above.
        if (p == 0) continue;
        ASSERT_GT(fxtest::ColumnOf(p), 0);
        ASSERT_GT(fxtest::RowOf(p), 0);
      }
    }
  }
}

// The offsets are divided by the zoom, as in -64 dx / 128, so zoom 0 has no mapping and must leave
// the frame as it was.
TEST(RotoZoom, ZoomZeroDrawsNothing) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  FillFrame(0);
  RotoZoom(source.pixels.data(), 10, 0);
  for (uint32_t p : FrameBuffer) ASSERT_EQ(p, 0u);
}

}  // namespace

namespace {

// The eight-pixel form against the one-pixel form: every angle at zooms from the
// smallest to the largest, over a frame whose fourth bytes differ from the source's.
TEST(RotoZoom, WideFormSameAsOneAtATime) {
  if (!PixelFormRuns(PixelForm::Avx2)) GTEST_SKIP() << "this processor lacks AVX2";
  fxtest::ComputeTablesOnce();
  std::vector<uint32_t> source(FramePixels), before(FramePixels), expected(FramePixels);
  std::mt19937 random(64);
  for (uint32_t& p : source) p = random();
  // The frame's noise is drawn separately from the source's, so a form that copied the source's
  // fourth byte would differ.
  for (uint32_t& p : before) p = random();
  int differ = 0;
  for (int zoom : {1, 2, 7, 33, 64, 65, 130, 255}) {
    for (int angle = 0; angle < 256; ++angle) {
      std::copy(before.begin(), before.end(), FrameBuffer);
      RotoZoomAs(PixelForm::OneAtATime, source.data(), static_cast<uint8_t>(angle), static_cast<uint8_t>(zoom));
      std::copy(FrameBuffer, FrameBuffer + FramePixels, expected.begin());
      // The frame is put back because RotoZoom leaves some pixels alone. Otherwise the wide form
      // would start on the finished picture, and pixels it failed to draw would still match.
      std::copy(before.begin(), before.end(), FrameBuffer);
      RotoZoomAs(PixelForm::Avx2, source.data(), static_cast<uint8_t>(angle), static_cast<uint8_t>(zoom));
      // Counts whole frames, not pixels: at most 8 zooms x 256 angles = 2048.
      differ += !std::equal(expected.begin(), expected.end(), FrameBuffer);
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
