// Blits, lines and the blur: the channel arithmetic, the fourth byte, the
// colour key, clipping at the frame's edges and the smearing blur.
#include "fx/blits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/frame_buffer.h"
#include "fx_fixtures.h"

namespace {

uint32_t Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t fourth) {
  return b | (g << 8) | (r << 16) | (static_cast<uint32_t>(fourth) << 24);
}

struct ChannelCase {
  const char* name;
  void (*blit)(const Picture&, int16_t, int16_t, uint16_t);
  uint16_t parameter;
  uint32_t source;
  uint32_t before;
  uint32_t after;
};

TEST(Blits, ChannelArithmeticKeepsTheFourthByte) {
  const ChannelCase cases[] = {
      {"scaled 255 darkens slightly", BlitScaled, 255, Pixel(200, 255, 1, 0x11), Pixel(9, 9, 9, 0x77),
       Pixel(199, 254, 0, 0x77)},
      {"scaled 0 is black", BlitScaled, 0, Pixel(200, 255, 1, 0x11), Pixel(9, 9, 9, 0x77), Pixel(0, 0, 0, 0x77)},
      {"scaled 128 halves", BlitScaled, 128, Pixel(200, 255, 3, 0), Pixel(0, 0, 0, 0), Pixel(100, 127, 1, 0)},
      // Brightness above 256 keeps the low 8 bits of each channel: (200 x 512) >> 8 = 400 -> 144.
      {"scaled 512 wraps", BlitScaled, 512, Pixel(200, 100, 0, 0), Pixel(0, 0, 0, 0), Pixel(144, 200, 0, 0)},
      {"additive 100 saturates", BlitAdditive, 100, Pixel(200, 50, 155, 0x11), Pixel(9, 9, 9, 0x77),
       Pixel(255, 150, 255, 0x77)},
      {"additive 65535 cannot wrap", BlitAdditive, 65535, Pixel(0, 1, 255, 0), Pixel(0, 0, 0, 0),
       Pixel(255, 255, 255, 0)},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t one = c.source;
    const Picture picture{1, 1, &one};
    FrameBuffer[500] = c.before;
    c.blit(picture, 500 % 320, 500 / 320, c.parameter);
    EXPECT_EQ(FrameBuffer[500], c.after);
  }
}

TEST(Blits, KeyedCopiesWholePixelsThatDifferFromTheKey) {
  uint32_t source[4] = {0, Pixel(1, 0, 0, 0), Pixel(0, 0, 0, 0x80), Pixel(7, 8, 9, 0x44)};
  const Picture picture{4, 1, source};
  for (int i = 0; i < 4; ++i) FrameBuffer[i] = 0xDEADBEEF;
  BlitKeyed(picture, 0, 0, 0);
  EXPECT_EQ(FrameBuffer[0], 0xDEADBEEFu);  // black with fourth byte 0 is transparent
  EXPECT_EQ(FrameBuffer[1], source[1]);
  EXPECT_EQ(FrameBuffer[2], source[2]);  // the fourth byte takes part in the comparison
  EXPECT_EQ(FrameBuffer[3], source[3]);
  BlitKeyed(picture, 0, 0, source[3]);
  EXPECT_EQ(FrameBuffer[0], 0u);
}

TEST(Blits, HLineWritesOneRunOfOneRow) {
  FillFrame(0);
  HLine(100, 40, 240, 0xFFFFFFFF);
  for (int n = 0; n < FramePixels; ++n) {
    const bool inside = n / 320 == 100 && n % 320 >= 40 && n % 320 <= 279;
    ASSERT_EQ(FrameBuffer[n], inside ? 0xFFFFFFFFu : 0u) << n;
  }
  // Past the row's end and below the last row nothing is written.
  FillFrame(0);
  HLine(199, 300, 100, 1);
  HLine(200, 0, 320, 1);
  HLine(5, 400, 10, 1);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], n >= 199 * 320 + 300 ? 1u : 0u) << n;
}

struct ClipCase {
  int16_t x, y;
};

TEST(Blits, PixelsOutsideTheFrameAreDropped) {
  fxtest::OwnedPicture full = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  const ClipCase cases[] = {{3, 3}, {-5, -7}, {319, 199}, {-319, 0}, {320, 0}, {0, -200}, {-32768, 32767}};
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    FillFrame(0);
    std::memset(WorkBuffer, 0x33, sizeof(WorkBuffer));
    BlitKeyed(full.picture, c.x, c.y, 1);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int i = x - c.x, j = y - c.y;
        const bool covered = i >= 0 && i < 320 && j >= 0 && j < 200;
        ASSERT_EQ(FrameBuffer[y * 320 + x], covered ? fxtest::CoordinatePixel(i, j) : 0u) << x << "," << y;
      }
    }
    ASSERT_EQ(WorkBuffer[0], 0x33333333u);
  }
}

TEST(Blits, BlurHalvesToTheRightOfAWhitePixel) {
  const int white = 100 * 320 + 50;
  FillFrame(0);
  FrameBuffer[white] = 0xFFFFFFFF;
  BlurRows();
  const uint8_t expected[] = {127, 63, 31, 15, 7, 3, 1, 0};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(FrameBuffer[white - 1 + k], expected[k] * 0x010101u) << k;
  }
  EXPECT_EQ(FrameBuffer[white - 2], 0u);
}

TEST(Blits, BlurLeavesPixelZeroAndTheLastRowAndCarriesAcrossRows) {
  FillFrame(0);
  FrameBuffer[0] = 0x00C8C8C8;               // pixel 0 is never written, but feeds pixel 1
  FrameBuffer[320] = 0x00FFFFFF;             // first pixel of row 1: its left neighbour is the end of row 0
  FrameBuffer[199 * 320] = 0x12345678;       // the last row is left alone
  FrameBuffer[199 * 320 + 5] = 0x00FFFFFF;
  BlurRows();
  EXPECT_EQ(FrameBuffer[0], 0x00C8C8C8u);
  EXPECT_EQ(FrameBuffer[1], 0x00646464u);
  EXPECT_EQ(FrameBuffer[319], 0x007F7F7Fu);
  EXPECT_EQ(FrameBuffer[198 * 320 + 319], 0x001A2B3Cu);  // (0 + 0x12345678) >> 1 by channel, fourth byte 0
  EXPECT_EQ(FrameBuffer[199 * 320], 0x12345678u);
  EXPECT_EQ(FrameBuffer[199 * 320 + 4], 0u);
  EXPECT_EQ(FrameBuffer[199 * 320 + 5], 0x00FFFFFFu);
}

// Every form of the sweep against single passes: groups of every size a form runs
// (up to 20 passes at once), and counts that split into several groups.
TEST(Blits, RepeatedBlurEqualsSinglePassesOnNoise) {
  static uint32_t expected[FramePixels];
  std::mt19937 random(7);
  for (PixelForm form : {PixelForm::OneAtATime, PixelForm::Sse2, PixelForm::Avx2}) {
    if (!PixelFormRuns(form)) continue;
    for (int passes = 0; passes <= 45; passes += passes < 24 ? 1 : 7) {
      SCOPED_TRACE(testing::Message() << "form " << int(form) << ", " << passes << " passes");
      for (uint32_t& p : FrameBuffer) p = random();
      // Saturated runs as well, where the rounding of every step shows.
      for (int n = 1000; n < 1400; ++n) FrameBuffer[n] = n < 1200 ? 0xFFFFFFFFu : 0x00FF00FFu;
      std::memcpy(expected, FrameBuffer, sizeof(expected));
      BlurRowsRepeatedAs(form, passes);
      std::swap_ranges(FrameBuffer, FrameBuffer + FramePixels, expected);
      for (int p = 0; p < passes; ++p) BlurRows();
      ASSERT_EQ(std::memcmp(FrameBuffer, expected, sizeof(expected)), 0);
    }
  }
  // The form the show runs is one of them.
  EXPECT_TRUE(PixelFormRuns(WidestPixelForm()));
}

// Every colour byte against every brightness and every addend, in rows of widths
// that do and do not divide by four, the fourth byte of the destination kept; and
// the key over pixels that equal it in one byte less each time.
TEST(Blits, EveryByteAndParameterFollowTheChannelRule) {
  constexpr int Width = 259;  // a row of 64 fours and three single pixels
  std::vector<uint32_t> source(Width * 4);
  for (int n = 0; n < Width * 4; ++n) source[n] = ((static_cast<uint32_t>(n % 256) * 0x00010101u) ^ (uint32_t(n / 256) << 8)) | 0x5A000000u;
  const Picture picture{Width, 4, source.data()};
  auto channels = [](uint32_t s, uint32_t before, auto rule) {
    uint32_t out = before & 0xFF000000u;
    for (int k = 0; k < 3; ++k) out |= (rule((s >> (8 * k)) & 0xFF) & 0xFF) << (8 * k);
    return out;
  };
  int wrong = 0;
  for (uint32_t p = 0; p <= 65535; p += (p < 1024 ? 1 : 61)) {
    for (int additive = 0; additive < 2; ++additive) {
      for (int n = 0; n < FramePixels; ++n) FrameBuffer[n] = 0xC3000000u | static_cast<uint32_t>(n);
      if (additive != 0) {
        BlitAdditive(picture, 30, 7, static_cast<uint16_t>(p));
      } else {
        BlitScaled(picture, 30, 7, static_cast<uint16_t>(p));
      }
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < Width; ++i) {
          const int n = (7 + j) * FrameWidth + 30 + i;
          const uint32_t s = source[j * Width + i], before = 0xC3000000u | static_cast<uint32_t>(n);
          const uint32_t expected = additive != 0 ? channels(s, before, [p](uint32_t c) { return c + p > 255 ? 255 : c + p; })
                                                  : channels(s, before, [p](uint32_t c) { return c * p >> 8; });
          wrong += FrameBuffer[n] != expected;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);

  const uint32_t key = 0x00336699u;
  std::vector<uint32_t> keyed(Width);
  for (int i = 0; i < Width; ++i) keyed[i] = i % 3 == 0 ? key : key ^ (1u << (i % 32));
  FillFrame(0x11);
  BlitKeyed(Picture{Width, 1, keyed.data()}, 5, 3, key);
  for (int i = 0; i < Width; ++i) {
    EXPECT_EQ(FrameBuffer[3 * FrameWidth + 5 + i], i % 3 == 0 ? 0x11111111u : keyed[i]) << i;
  }
}

}  // namespace

namespace {

// The wide forms of the scaled and keyed blits against the one-pixel forms: rows
// whose width leaves eights, a four and single pixels, clipped at every edge,
// brightnesses past 255 (whose products wrap) included, keys that a third of the
// pixels equal and others that differ from them in one byte.
TEST(Blits, ScaledAndKeyedFormsSameAsOneAtATime) {
  std::mt19937 random(263);
  std::vector<uint32_t> pixels(263 * 40);
  for (uint32_t& p : pixels) p = random();
  const Picture picture{263, 40, pixels.data()};
  std::vector<uint32_t> keyedPixels(pixels);
  for (size_t n = 0; n < keyedPixels.size(); n += 3) keyedPixels[n] = pixels[5];
  const Picture keyed{263, 40, keyedPixels.data()};
  static uint32_t before[FramePixels], expected[FramePixels];
  for (uint32_t& p : before) p = random();
  struct Place {
    int16_t x, y;
  };
  const Place places[] = {{0, 0}, {30, 7}, {-5, -3}, {100, 180}, {-200, 50}, {318, 10}};
  int differ = 0;
  for (PixelForm form : {PixelForm::Sse2, PixelForm::Avx2}) {
    if (!PixelFormRuns(form)) continue;
    for (const Place& at : places) {
      for (uint16_t brightness : {0, 1, 128, 200, 255, 256, 1000, 65535}) {
        std::memcpy(FrameBuffer, before, sizeof before);
        BlitScaledAs(PixelForm::OneAtATime, picture, at.x, at.y, brightness);
        std::memcpy(expected, FrameBuffer, sizeof expected);
        std::memcpy(FrameBuffer, before, sizeof before);
        BlitScaledAs(form, picture, at.x, at.y, brightness);
        differ += std::memcmp(expected, FrameBuffer, sizeof expected) != 0;
      }
      for (uint32_t key : {pixels[5], pixels[5] ^ 0x01000000u, 0u}) {
        std::memcpy(FrameBuffer, before, sizeof before);
        BlitKeyedAs(PixelForm::OneAtATime, keyed, at.x, at.y, key);
        std::memcpy(expected, FrameBuffer, sizeof expected);
        std::memcpy(FrameBuffer, before, sizeof before);
        BlitKeyedAs(form, keyed, at.x, at.y, key);
        differ += std::memcmp(expected, FrameBuffer, sizeof expected) != 0;
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
