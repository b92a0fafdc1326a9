// Converting the frame buffer's pixels into each of the four surface formats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display.h"

namespace {

// Builds source pixels as 32-bit words with blue in the lowest byte, converts them with
// ConvertFrame and compares the bytes that come out. Destinations are filled with 0xAA first, so a
// byte written past the pixels or into row padding shows up as a change. The small cases pin down
// the layout of each depth; the padded frame then takes single-pixel conversions as its reference,
// so it checks placement and relies on those cases for the colours. The last test covers
// FitPicture, which places a 4:3 picture inside a window.
uint32_t Pixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth = 0) {
  return static_cast<uint32_t>(blue) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(red) << 16 |
         static_cast<uint32_t>(fourth) << 24;
}

struct WordCase {
  uint8_t depth;
  uint32_t source;
  uint16_t word;
};

class ConvertToWords : public testing::TestWithParam<WordCase> {};

TEST_P(ConvertToWords, PacksTheChannelsByTruncation) {
  const WordCase& c = GetParam();
  uint8_t out[2] = {0xAA, 0xAA};
  ConvertFrame(&c.source, out, 2, 1, 1, c.depth);
  // The word is put together low byte first, the order in which it must lie in the surface.
  EXPECT_EQ(out[0] | out[1] << 8, c.word) << "depth " << int(c.depth) << std::hex << " source " << c.source;
}

// Depth 15 keeps 5 bits a channel, depth 16 gives green 6. For 0x56, 0x34, 0x12 the reduced values
// are 10, 6 and 2 at depth 15, giving 0x2800 + 0xC0 + 2 = 0x28C2; at depth 16 green becomes 13,
// giving 0x5000 + 0x1A0 + 2 = 0x51A2. The cases with 7 and 3 sit just below the first step and
// must give 0, where rounding would give 1; 8, 4, 8 is the first step itself.
INSTANTIATE_TEST_SUITE_P(
    FifteenAndSixteen, ConvertToWords,
    testing::Values(WordCase{15, Pixel(255, 255, 255), 0x7FFF}, WordCase{15, Pixel(255, 0, 0), 0x7C00},
                    WordCase{15, Pixel(0, 255, 0), 0x03E0}, WordCase{15, Pixel(0, 0, 255), 0x001F},
                    WordCase{15, Pixel(0x56, 0x34, 0x12), 0x28C2}, WordCase{15, Pixel(7, 7, 7, 255), 0x0000},
                    WordCase{16, Pixel(255, 255, 255), 0xFFFF}, WordCase{16, Pixel(255, 0, 0), 0xF800},
                    WordCase{16, Pixel(0, 255, 0), 0x07E0}, WordCase{16, Pixel(0, 0, 255), 0x001F},
                    WordCase{16, Pixel(0x56, 0x34, 0x12), 0x51A2}, WordCase{16, Pixel(7, 3, 7, 255), 0x0000},
                    WordCase{16, Pixel(8, 4, 8, 0x5A), 0x0821}));

TEST(ConvertFrame, TwentyFourBitsAreBlueGreenRedAndDropTheFourthByte) {
  const uint32_t source[2] = {Pixel(0x56, 0x34, 0x12, 0x99), Pixel(1, 2, 3, 4)};
  // Two pixels take 6 bytes; the seventh is a guard that must stay 0xAA.
  uint8_t out[7];
  std::memset(out, 0xAA, sizeof out);
  ConvertFrame(source, out, 6, 2, 1, 24);
  const uint8_t expected[7] = {0x12, 0x34, 0x56, 3, 2, 1, 0xAA};
  EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

TEST(ConvertFrame, ThirtyTwoBitsCopyAllFourBytes) {
  const uint32_t source[2] = {Pixel(0x56, 0x34, 0x12, 0x99), Pixel(1, 2, 3, 4)};
  uint8_t out[9];
  std::memset(out, 0xAA, sizeof out);
  ConvertFrame(source, out, 8, 2, 1, 32);
  const uint8_t expected[9] = {0x12, 0x34, 0x56, 0x99, 3, 2, 1, 4, 0xAA};
  EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));
}

// Rows without padding, as the headless surface has them: the rows follow each
// other, and nothing past the last is written.
TEST(ConvertFrame, ThirtyTwoBitsWithoutPaddingCopyEveryRow) {
  uint32_t source[3 * 5];
  // Multiplying by an odd number modulo 2^32 gives every index its own word, so a row copied to
  // the wrong place cannot match.
  for (uint32_t i = 0; i < 15; ++i) source[i] = i * 2654435761u;
  uint8_t out[3 * 5 * 4 + 4];
  std::memset(out, 0xAA, sizeof out);
  ConvertFrame(source, out, 5 * 4, 5, 3, 32);
  EXPECT_EQ(0, std::memcmp(out, source, sizeof source));
  for (int i = 60; i < 64; ++i) EXPECT_EQ(out[i], 0xAA);
}

// A whole frame into a surface whose rows are wider than the pixels: every row
// lands at its own pitch and the padding keeps what was there.
class ConvertWithPadding : public testing::TestWithParam<uint8_t> {};

TEST_P(ConvertWithPadding, PlacesEveryRowAtItsPitchAndLeavesThePadding) {
  const uint8_t depth = GetParam();
  // Rounds 15 up to two bytes: 16 / 8 = 2, while 16, 24 and 32 still give 2, 3 and 4.
  const uint32_t bytes = (depth + 1u) / 8u;
  constexpr uint32_t Width = 320, Height = 200;
  constexpr int32_t Pitch = 1024 * 2;  // larger than any row of 320 pixels
  std::vector<uint32_t> source(Width * Height);
  for (uint32_t i = 0; i < source.size(); ++i) source[i] = i * 2654435761u;
  std::vector<uint8_t> surface(static_cast<size_t>(Pitch) * Height, 0xAA);
  ConvertFrame(source.data(), surface.data(), Pitch, Width, Height, depth);
  for (uint32_t y = 0; y < Height; ++y) {
    const uint8_t* row = surface.data() + static_cast<size_t>(y) * Pitch;
    uint8_t alone[4];
    // Steps of 37 sample nine pixels a row, from 0 to 296.
    for (uint32_t x = 0; x < Width; x += 37) {
      // The same pixel converted as a 1 x 1 picture is the expected value; four bytes hold it at
      // any tested depth, and the comparison reads just the bytes that depth uses.
      ConvertFrame(&source[y * Width + x], alone, 4, 1, 1, depth);
      ASSERT_EQ(0, std::memcmp(row + x * bytes, alone, bytes)) << "pixel " << x << ", " << y;
    }
    // At depth 32 the padding runs from byte 1280 to 2047. The last row has it too, so writing
    // past the picture's end is noticed.
    for (uint32_t i = Width * bytes; i < static_cast<uint32_t>(Pitch); ++i) ASSERT_EQ(row[i], 0xAA) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, ConvertWithPadding, testing::Values(32, 24, 16, 15));

TEST(ConvertFrame, AnyOtherDepthWritesNothing) {
  const uint32_t source[4] = {~0u, ~0u, ~0u, ~0u};
  uint8_t out[16];
  std::memset(out, 0xAA, sizeof out);
  // Even at four bytes a pixel, 2 x 2 pixels at pitch 8 fit the 16 bytes, so a wrong write would
  // stay inside the array and be seen. The all-ones source makes it differ from 0xAA.
  for (uint8_t depth : {0, 8, 17, 31}) ConvertFrame(source, out, 8, 2, 2, depth);
  for (uint8_t byte : out) EXPECT_EQ(byte, 0xAA);
}

TEST(FitPicture, KeepsTheFourToThreeShapeCentred) {
  struct Case {
    int width, height;
    PictureRect expected;
  };
  // A wide window is limited by its height: 1024 x 600 gives 600 * 4 / 3 = 800 across and (1024 -
  // 800) / 2 = 112 on the left. A tall one is limited by its width: 800 x 1000 gives 600 down and
  // 200 above. Zero width gives an all-zero rectangle, with y at 0 and not at the middle, 50.
  const Case cases[] = {
      {1024, 600, {112, 0, 800, 600}}, {1920, 1080, {240, 0, 1440, 1080}}, {640, 480, {0, 0, 640, 480}},
      {800, 1000, {0, 200, 800, 600}}, {320, 240, {0, 0, 320, 240}},     {0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PictureRect got = FitPicture(c.width, c.height);
    EXPECT_EQ(got.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(got.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(got.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(got.height, c.expected.height) << c.width << "x" << c.height;
  }
}

}  // namespace
