// The four-centre polar pattern: the centre pixel, the distance offset, and
// all four bytes of the texel copied.
#include "fx/polar_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"
#include "fx_fixtures.h"

namespace {

// Draws the polar pattern from known points and checks FrameBuffer against a texture whose blue
// byte is its column and green byte its row, so a drawn pixel tells which texel was read. The
// expected column is the offset plus four distances and the row is the sum of four angles, both
// modulo 256 and both from PolarTable. The table must therefore be computed before drawing.
// FrameBuffer is shared, so a result needed after the next draw is copied out first.
TEST(PolarPattern, CentrePixelReadsColumnOffsetRowZero) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, fxtest::TexturePixel);
  // Pixel (160, 100) plus point (160, 100) lands on table entry (320, 200), whose distance and
  // angle are both 0. Only the offset is left: 200 reads texel (200, 0).
  const PolarPoint centre[4] = {{160, 100}, {160, 100}, {160, 100}, {160, 100}};
  for (int offset : {0, 8, 200, 255}) {
    PolarPattern(centre, static_cast<uint8_t>(offset), texture.picture);
    EXPECT_EQ(FrameBuffer[100 * 320 + 160], fxtest::TexturePixel(offset, 0)) << offset;
  }
}

// Every form the processor runs, each against the sums worked out here.
class PolarPatternForms : public testing::TestWithParam<PixelForm> {};

TEST_P(PolarPatternForms, EveryPixelSumsFourDistancesAndFourAngles) {
  if (!PixelFormRuns(GetParam())) GTEST_SKIP() << "this processor lacks the form";
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, fxtest::TexturePixel);
  struct Case {
    PolarPoint points[4];
    uint8_t offset;
  };
  const Case cases[] = {{{{96, 36}, {224, 164}, {150, 90}, {200, 40}}, 17},
                        {{{0, 0}, {255, 200}, {255, 0}, {0, 200}}, 250}};
  for (const Case& c : cases) {
    // A pixel the form fails to write keeps 0x5A as its fourth byte and cannot match the texture's
    // 0xA5.
    FillFrame(0x5A);
    PolarPatternAs(GetParam(), c.points, c.offset, texture.picture);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        int distance = c.offset, angle = 0;
        for (const PolarPoint& p : c.points) {
          // The point is added, not subtracted, so the table's zero entry (320, 200) is met at
          // pixel (320 - p.x, 200 - p.y): point (96, 36) centres its rings on (224, 164).
          const int at = (x + p.x) * PolarTableStride + (y + p.y) * 2;
          distance += PolarTable[at];
          angle += PolarTable[at + 1];
        }
        // The sums wrap as bytes: offset 250 with distances adding up to 10 reads column 4.
        ASSERT_EQ(FrameBuffer[y * 320 + x], fxtest::TexturePixel(distance & 255, angle & 255)) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllForms, PolarPatternForms,
                         testing::Values(PixelForm::OneAtATime, PixelForm::Sse2, PixelForm::Avx2),
                         [](const testing::TestParamInfo<PixelForm>& info) {
                           return std::string(info.param == PixelForm::OneAtATime ? "OneAtATime"
                                              : info.param == PixelForm::Sse2   ? "Sse2"
                                                                                : "Avx2");
                         });

TEST(PolarPattern, OffsetMovesTheRingsWithoutTouchingTheAngles) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, fxtest::TexturePixel);
  const PolarPoint points[4] = {{100, 50}, {180, 150}, {220, 60}, {130, 170}};
  static uint32_t before[FramePixels];
  PolarPattern(points, 40, texture.picture);
  for (int n = 0; n < FramePixels; ++n) before[n] = FrameBuffer[n];
  PolarPattern(points, 48, texture.picture);
  for (int n = 0; n < FramePixels; ++n) {
    const int column = before[n] & 0xFF, row = before[n] >> 8 & 0xFF;
    ASSERT_EQ(FrameBuffer[n], fxtest::TexturePixel((column + 8) & 255, row)) << n;
  }
}

TEST(PolarPattern, RowsBeyondTheTableAreTakenAs200AndOtherTextureSizesDrawNothing) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, fxtest::TexturePixel);
  static uint32_t expected[FramePixels];
  const PolarPoint inside[4] = {{10, 200}, {20, 200}, {30, 200}, {255, 200}};
  PolarPattern(inside, 0, texture.picture);
  for (int n = 0; n < FramePixels; ++n) expected[n] = FrameBuffer[n];
  // Only the rows differ from the points above. With row 201 the bottom line would need table row
  // 199 + 201 = 400, one past the last.
  const PolarPoint beyond[4] = {{10, 201}, {20, 255}, {30, 230}, {255, 210}};
  PolarPattern(beyond, 0, texture.picture);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], expected[n]) << n;

  // Only 256 x 256 is drawn, not even 512 x 128 with as many pixels.
  const fxtest::OwnedPicture small = fxtest::MakeOwned(255, 256, fxtest::TexturePixel);
  const fxtest::OwnedPicture wide = fxtest::MakeOwned(512, 128, fxtest::TexturePixel);
  for (const fxtest::OwnedPicture* other : {&small, &wide}) {
    FillFrame(3);
    PolarPattern(inside, 0, other->picture);
    for (uint32_t p : FrameBuffer) ASSERT_EQ(p, 0x03030303u) << other->picture.width << " x " << other->picture.height;
  }
}

}  // namespace
