// The warp-grid renderer: texel selection across the wrap, the shade
// product, the unused corner, and blocks whose far corner runs below zero.
#include "fx/warp_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/frame_buffer.h"
#include "fx_fixtures.h"

namespace {

// Bits 16-23 of texel byte x shade for each colour byte, fourth byte kept from before.
uint32_t Shaded(uint32_t texel, uint32_t shade, uint32_t before) {
  uint32_t out = before & 0xFF000000u;
  for (int k = 0; k < 3; ++k) out |= ((((texel >> (8 * k)) & 0xFF) * shade >> 16) & 0xFF) << (8 * k);
  return out;
}

void SetAll(uint8_t u, uint8_t v, uint8_t shade) {
  for (WarpCell& cell : WarpGrid) cell = WarpCell{u, v, shade, 0x99};
}

class WarpGridTest : public testing::Test {
 protected:
  fxtest::OwnedPicture texture_ = fxtest::MakeOwned(256, 256, fxtest::TexturePixel);
  uint32_t Texel(int c, int r) const { return texture_.pixels[(r & 255) * 256 + (c & 255)]; }
};

TEST(WrapCorrection, ThresholdsAt200) {
  struct Case {
    uint8_t a, b, expected;
  };
  const Case cases[] = {{10, 250, 1}, {250, 10, 255}, {255, 0, 255}, {0, 255, 1}, {200, 0, 255},
                        {199, 0, 0},  {0, 199, 0},    {0, 200, 1},   {77, 77, 0}};
  for (const Case& c : cases) EXPECT_EQ(WrapCorrection(c.a, c.b), c.expected) << int(c.a) << "," << int(c.b);
}

TEST_F(WarpGridTest, EvenGridCopiesTheTextureSlightlyDarker) {
  for (int i = 0; i < WarpGridColumns; ++i) {
    for (int j = 0; j < WarpGridRows; ++j) WarpCellAt(i, j) = WarpCell{uint8_t(4 * i), uint8_t(4 * j), 255, 0};
  }
  for (uint32_t& p : FrameBuffer) p = 0x11000000u;
  RenderWarpGrid(texture_.picture);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(FrameBuffer[y * 320 + x], Shaded(Texel(x, y), 255 * 256, 0x11000000u)) << x << "," << y;
    }
  }
  // 255 x 255 / 256 = 254: a full shade is a shade darker than the texture.
  EXPECT_EQ(Shaded(0x00FFFFFF, 255 * 256, 0), 0x00FEFEFEu);
}

TEST_F(WarpGridTest, RowsRunTheShortWayRoundTheWrap) {
  struct Case {
    uint8_t left, right;
    int columns[4];
  };
  const Case cases[] = {{250, 10, {250, 254, 2, 6}}, {10, 250, {10, 6, 2, 254}}, {0, 40, {0, 10, 20, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.left) << " -> " << int(c.right));
    SetAll(0, 0, 255);
    WarpCellAt(10, 5).u = c.left;
    WarpCellAt(11, 5).u = c.right;
    WarpCellAt(10, 6).u = c.left;  // no vertical change
    RenderWarpGrid(texture_.picture);
    for (int px = 0; px < 4; ++px) {
      EXPECT_EQ(FrameBuffer[20 * 320 + 40 + px], Shaded(Texel(c.columns[px], 0), 255 * 256, 0)) << px;
    }
  }
}

TEST_F(WarpGridTest, ColumnsRunTheShortWayRoundTheWrap) {
  SetAll(0, 0, 255);
  WarpCellAt(10, 5).v = 250;
  WarpCellAt(11, 5).v = 250;
  WarpCellAt(10, 6).v = 10;
  RenderWarpGrid(texture_.picture);
  const int rows[4] = {250, 254, 2, 6};
  for (int py = 0; py < 4; ++py) {
    EXPECT_EQ(FrameBuffer[(20 + py) * 320 + 40], Shaded(Texel(0, rows[py]), 255 * 256, 0)) << py;
  }
}

TEST_F(WarpGridTest, BottomRightCellHasNoInfluenceAndZeroShadeIsBlack) {
  SetAll(0, 0, 255);
  for (uint8_t corner : {0, 77, 255}) {
    WarpCellAt(11, 6) = WarpCell{corner, corner, corner, 0};
    WarpCellAt(10, 5).shade = 0;
    WarpCellAt(11, 5).shade = 0;
    WarpCellAt(10, 6).shade = 0;
    for (uint32_t& p : FrameBuffer) p = 0x22FFFFFFu;
    RenderWarpGrid(texture_.picture);
    for (int py = 0; py < 4; ++py) {
      for (int px = 0; px < 4; ++px) ASSERT_EQ(FrameBuffer[(20 + py) * 320 + 40 + px], 0x22000000u);
    }
  }
}

TEST_F(WarpGridTest, FarCornerBelowZeroIsMaskedNotNegative) {
  // TL = 150 against TR = BL = 0 drives u, v and shade below zero where
  // px + py > 4: the texel is picked by bits 8-15 and the colour by bits 16-23
  // of the two's-complement values, never by a negative index.
  SetAll(0, 0, 0);
  WarpCellAt(10, 5) = WarpCell{150, 150, 150, 0};
  for (uint32_t& p : FrameBuffer) p = 0;
  RenderWarpGrid(texture_.picture);
  for (int py = 0; py < 4; ++py) {
    for (int px = 0; px < 4; ++px) {
      // Each step across or down takes 150 x 256 / 4 = 9600 off every channel.
      const int32_t value = 150 * 256 - (px + py) * 9600;
      const uint32_t bits = static_cast<uint32_t>(value);
      const int texel = (bits >> 8) & 0xFF;
      EXPECT_EQ(FrameBuffer[(20 + py) * 320 + 40 + px], Shaded(Texel(texel, texel), bits, 0)) << px << "," << py;
    }
  }
  // The corner (3, 3): u = v = -19200, texel 181 (= -75 mod 256).
  const uint32_t corner = FrameBuffer[23 * 320 + 43];
  const uint32_t texel = Texel(181, 181);
  EXPECT_EQ(corner & 0xFF, ((texel & 0xFF) * static_cast<uint32_t>(-19200) >> 16) & 0xFF);
}

// Only a 256 x 256 texture is drawn: a smaller one, and one with as many pixels in
// another shape (512 x 128, which a pitch of 256 would misread), draw nothing.
TEST_F(WarpGridTest, WritesEveryPixelAndRefusesTexturesOfOtherSizes) {
  SetAll(3, 3, 255);
  for (uint32_t& p : FrameBuffer) p = 0xFFFFFFFFu;
  RenderWarpGrid(texture_.picture);
  const uint32_t expected = Shaded(Texel(3, 3), 255 * 256, 0xFF000000u);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], expected) << n;

  const fxtest::OwnedPicture tiny = fxtest::MakeOwned(4, 4, fxtest::TexturePixel);
  const fxtest::OwnedPicture wide = fxtest::MakeOwned(512, 128, fxtest::TexturePixel);
  const fxtest::OwnedPicture big = fxtest::MakeOwned(512, 512, fxtest::TexturePixel);
  for (const fxtest::OwnedPicture* other : {&tiny, &wide, &big}) {
    FillFrame(9);
    RenderWarpGrid(other->picture);
    for (uint32_t p : FrameBuffer) ASSERT_EQ(p, 0x09090909u) << other->picture.width << " x " << other->picture.height;
  }
}

// The wide renderers (four pixels, two blocks' eight) against the one written out
// step by step, on grids of random bytes (wraps, shades that step over 200 and pass
// 1.0, far corners below zero) and a texture holding every byte value in every channel.
class WarpGridForms : public testing::TestWithParam<PixelForm> {};

TEST_P(WarpGridForms, SameAsWrittenOutOnRandomGrids) {
  if (!PixelFormRuns(GetParam())) GTEST_SKIP() << "this processor lacks the form";
  std::mt19937 random(27);
  const fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, [](int c, int r) {
    const uint32_t n = static_cast<uint32_t>(r * 256 + c) * 2654435761u;
    return (n & 0xFFFFFF00u) | static_cast<uint32_t>(c ^ r);
  });
  std::vector<uint32_t> expected(FramePixels);
  for (int round = 0; round < 40; ++round) {
    for (WarpCell& cell : WarpGrid) {
      const uint32_t bits = random();
      // Every third round keeps the values near each other, as the producers do.
      cell = round % 3 == 0 ? WarpCell{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), 0}
                            : WarpCell{uint8_t(100 + (bits & 15)), uint8_t(250 + (bits >> 8 & 15)),
                                       uint8_t(190 + (bits >> 16 & 31)), 0};
    }
    for (int n = 0; n < FramePixels; ++n) FrameBuffer[n] = static_cast<uint32_t>(random());
    const std::vector<uint32_t> before(FrameBuffer, FrameBuffer + FramePixels);
    RenderWarpGridReadable(texture.picture);
    std::copy(FrameBuffer, FrameBuffer + FramePixels, expected.begin());
    std::copy(before.begin(), before.end(), FrameBuffer);
    RenderWarpGridAs(GetParam(), texture.picture);
    int differ = 0;
    for (int n = 0; n < FramePixels; ++n) differ += FrameBuffer[n] != expected[n];
    ASSERT_EQ(differ, 0) << "round " << round;
  }
}

// Over black in one pass: the same frame as a clear to 0 and the renderer, over a
// frame of noise; a texture of another size leaves the frame cleared.
TEST_P(WarpGridForms, OverBlackSameAsClearThenRender) {
  if (!PixelFormRuns(GetParam())) GTEST_SKIP() << "this processor lacks the form";
  std::mt19937 random(5);
  const fxtest::OwnedPicture texture = fxtest::MakeOwned(256, 256, [](int c, int r) {
    return static_cast<uint32_t>(r * 256 + c) * 2654435761u;
  });
  std::vector<uint32_t> expected(FramePixels);
  for (int round = 0; round < 8; ++round) {
    for (WarpCell& cell : WarpGrid) {
      const uint32_t bits = random();
      cell = WarpCell{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), 0};
    }
    FillFrame(0);
    RenderWarpGridAs(GetParam(), texture.picture);
    std::copy(FrameBuffer, FrameBuffer + FramePixels, expected.begin());
    for (uint32_t& p : FrameBuffer) p = static_cast<uint32_t>(random());
    RenderWarpGridOverBlackAs(GetParam(), texture.picture);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), FrameBuffer)) << "round " << round;
  }
  const fxtest::OwnedPicture wide = fxtest::MakeOwned(512, 128, fxtest::TexturePixel);
  FillFrame(0x77);
  RenderWarpGridOverBlackAs(GetParam(), wide.picture);
  EXPECT_TRUE(std::all_of(FrameBuffer, FrameBuffer + FramePixels, [](uint32_t p) { return p == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Wide, WarpGridForms, testing::Values(PixelForm::OneAtATime, PixelForm::Sse2, PixelForm::Avx2),
                         [](const testing::TestParamInfo<PixelForm>& info) {
                           return std::string(info.param == PixelForm::OneAtATime ? "OneAtATime"
                                              : info.param == PixelForm::Avx2     ? "Avx2"
                                                                                  : "Sse2");
                         });

}  // namespace
