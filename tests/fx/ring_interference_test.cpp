// Ring interference: the exclusive-or mask of two mirrored patterns and the
// inverting copy in both senses.
#include "fx/ring_interference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"
#include "fx_fixtures.h"

namespace {

// Checks the two halves of the ring effect, which meet only in the shared InterferenceMask.
// RingInterference looks up one table around two centres and stores the exclusive or of the two
// entries; InvertByMask then copies a picture to FrameBuffer, inverting the pixels that the mask
// and the chosen sense select. The mask must be filled before the copy, either by RingInterference
// or by the test itself. Wide forms are compared with the one-at-a-time form on the same input.
int Distance(int a, int b) { return a > b ? a - b : b - a; }

TEST(RingInterference, MaskIsTheExclusiveOrOfTwoMirroredPatterns) {
  fxtest::ComputeTablesOnce();
  struct Case {
    const uint8_t* table;
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{RingTable, 160, 100, 100, 50}, {RingTable, 96, 36, 224, 164},
                        {BandTable, 0, 0, 319, 199},   {BandTable, 200, 120, 201, 119}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    RingInterference(c.table, c.x1, c.y1, c.x2, c.y2);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Absolute distances let one quadrant serve all four sides of a centre: with x1 = 160,
        // columns 150 and 170 both read table column 10. Distances stay within 319 and 199, so the
        // index never passes 63999.
        const int p = c.table[Distance(y, c.y1) * 320 + Distance(x, c.x1)] & 15;
        const int q = c.table[Distance(y, c.y2) * 320 + Distance(x, c.x2)] & 15;
        ASSERT_EQ(InterferenceMask[y * 320 + x], p ^ q) << x << "," << y;
      }
    }
  }
  // At centre 1 the ring pattern is on: the mask is 10 XOR the second pattern there.
  RingInterference(RingTable, 160, 100, 100, 50);
  // The second centre is 160 - 100 = 60 columns and 100 - 50 = 50 rows away, hence entry 50 * 320
  // + 60.
  EXPECT_EQ(InterferenceMask[100 * 320 + 160], 10 ^ RingTable[50 * 320 + 60]);
}

// The 32-byte form against the byte-at-a-time form on a table of random bytes (all
// eight bits set here and there): centres apart, equal, side by side, at the edges.
TEST(RingInterference, WideFormSameAsOneAtATime) {
  if (!PixelFormRuns(PixelForm::Avx2)) GTEST_SKIP() << "this processor lacks AVX2";
  std::mt19937 random(15);
  static uint8_t table[320 * 200], expected[320 * 200];
  for (uint8_t& entry : table) entry = static_cast<uint8_t>(random());
  struct Centres {
    uint16_t x1, y1, x2, y2;
  };
  // Centres at 31, 32 and 33 put the mirror point just before, on and just after a 32-byte
  // boundary; 319 and 287 lie exactly 32 apart.
  std::vector<Centres> cases = {{0, 0, 319, 199}, {319, 199, 0, 0}, {160, 100, 160, 100}, {31, 5, 32, 6},
                                {200, 120, 201, 119}, {33, 0, 0, 199}, {319, 0, 287, 0}};
  for (int n = 0; n < 200; ++n) {
    // Braces evaluate left to right, so the fixed seed gives the same centres with every compiler.
    cases.push_back({uint16_t(random() % 320), uint16_t(random() % 200), uint16_t(random() % 320), uint16_t(random() % 200)});
  }
  int differ = 0;
  for (const Centres& c : cases) {
    RingInterferenceAs(PixelForm::OneAtATime, table, c.x1, c.y1, c.x2, c.y2);
    // Both forms write the same mask, so the first result has to be saved before the second call.
    std::copy(std::begin(InterferenceMask), std::end(InterferenceMask), expected);
    RingInterferenceAs(PixelForm::Avx2, table, c.x1, c.y1, c.x2, c.y2);
    differ += !std::equal(std::begin(InterferenceMask), std::end(InterferenceMask), expected);
  }
  EXPECT_EQ(differ, 0);
}

TEST(RingInterference, CentresOffTheScreenAreTakenAsTheLastColumnOrRow) {
  fxtest::ComputeTablesOnce();
  RingInterference(RingTable, 319, 199, 5, 5);
  static uint8_t expected[320 * 200];
  for (int n = 0; n < 320 * 200; ++n) expected[n] = InterferenceMask[n];
  // 65535 must act as column 319 and 400 as row 199. Used as it stands, row 400 would index far
  // past the 200 rows of the table at the top of the screen.
  RingInterference(RingTable, 65535, 400, 5, 5);
  for (int n = 0; n < 320 * 200; ++n) ASSERT_EQ(InterferenceMask[n], expected[n]) << n;
}

TEST(InvertByMask, BothSensesOverEqualCentres) {
  fxtest::ComputeTablesOnce();
  const fxtest::OwnedPicture source = fxtest::MakeOwned(320, 200, fxtest::CoordinatePixel);
  RingInterference(RingTable, 120, 80, 120, 80);  // the same point twice: mask 0 everywhere
  InvertByMask(source.pixels.data(), MaskSense::InvertWhereSet);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], source.pixels[n]) << n;
  // The zero mask now selects the whole picture, and the fourth byte is inverted too, 0x5A
  // becoming 0xA5.
  InvertByMask(source.pixels.data(), MaskSense::InvertWhereClear);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], ~source.pixels[n]) << n;
}

TEST(InvertByMask, InvertsAllFourBytesWhereSelected) {
  uint32_t source[FramePixels];
  for (uint32_t& p : source) p = 10 | (20 << 8) | (30 << 16);
  for (int n = 0; n < FramePixels; ++n) InterferenceMask[n] = n % 3 == 0 ? 10 : 0;
  // Each byte becomes 255 minus itself: 10 gives 245, 20 gives 235, 30 gives 225, and the fourth
  // byte 0 gives 255.
  const uint32_t inverted = 245 | (235 << 8) | (225 << 16) | (255u << 24);
  InvertByMask(source, MaskSense::InvertWhereSet);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], n % 3 == 0 ? inverted : source[n]) << n;
  InvertByMask(source, MaskSense::InvertWhereClear);
  for (int n = 0; n < FramePixels; ++n) ASSERT_EQ(FrameBuffer[n], n % 3 != 0 ? inverted : source[n]) << n;
}

}  // namespace

namespace {

// The eight-pixel inversion against the one-pixel form, both senses, over a mask of
// zeros and of bytes with each single bit set.
TEST(InvertByMask, WideFormSameAsOneAtATime) {
  if (!PixelFormRuns(PixelForm::Avx2)) GTEST_SKIP() << "this processor lacks AVX2";
  std::mt19937 random(8);
  std::vector<uint32_t> source(FramePixels), expected(FramePixels);
  for (uint32_t& p : source) p = random();
  // Any nonzero byte has to select its pixel, 0x01 as much as 0x80. A wide form that looked at the
  // top bit alone would differ here.
  for (int n = 0; n < FramePixels; ++n) InterferenceMask[n] = random() % 3 == 0 ? 0 : static_cast<uint8_t>(1u << (random() % 8));
  for (MaskSense sense : {MaskSense::InvertWhereSet, MaskSense::InvertWhereClear}) {
    InvertByMaskAs(PixelForm::OneAtATime, source.data(), sense);
    std::copy(FrameBuffer, FrameBuffer + FramePixels, expected.begin());
    // Clears the one-at-a-time result, which would otherwise pass for the wide form's output where
    // that wrote nothing.
    FillFrame(0);
    InvertByMaskAs(PixelForm::Avx2, source.data(), sense);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), FrameBuffer));
  }
}

}  // namespace
