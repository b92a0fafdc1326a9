#include "fx/lookup_tables.h"

#include <gtest/gtest.h>

namespace {

class LookupTables : public testing::Test {
 protected:
  static void SetUpTestSuite() { ComputeLookupTables(); }
};

TEST_F(LookupTables, SineAndCosineEntries) {
  struct Case { const int8_t* table; int index; int expected; };
  const Case cases[] = {
      {SineTable, 0, 0},        {SineTable, 64, 64},      {SineTable, 128, 0},
      {SineTable, 192, -64},    {SineTable, 32, 45},      {NegCosineTable, 0, -64},
      {NegCosineTable, 64, 0},  {NegCosineTable, 128, 64}, {SineTable255, 0, 0},
      {SineTable255, 255, 0},   {SineTable255, 64, 64},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[c.index], c.expected) << "index " << c.index;
}

TEST_F(LookupTables, WaveTableSpansOneToTwoHundredFiftyFive) {
  EXPECT_EQ(WaveTable[0], 128);
  EXPECT_EQ(WaveTable[255], 128);
  int low = 255, high = 0;
  for (uint8_t v : WaveTable) {
    low = std::min<int>(low, v);
    high = std::max<int>(high, v);
  }
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 255);
}

TEST_F(LookupTables, RingsAndBands) {
  EXPECT_EQ(RingTable[0], 10);
  EXPECT_EQ(RingTable[5], 10);
  EXPECT_EQ(RingTable[6], 0);
  EXPECT_EQ(RingTable[16], 10);
  // (3, 4) lies at distance 5, inside the first ring; row 1 starts at index 320.
  EXPECT_EQ(RingTable[4 * 320 + 3], 10);
  for (int x = 0; x < 320; ++x) EXPECT_EQ(BandTable[x], 10) << x;
  for (int y = 0; y < 200; ++y) EXPECT_EQ(BandTable[y * 320], 10) << y;
  // sqrt(2 x 8) = 4 is in the off half of a band of 8.
  EXPECT_EQ(BandTable[8 * 320 + 2], 0);
}

TEST_F(LookupTables, PolarTableLayoutAndValues) {
  auto at = [](int i, int j) { return &PolarTable[i * 800 + j * 2]; };
  EXPECT_EQ(at(320, 200)[0], 0);
  EXPECT_EQ(at(320, 200)[1], 0);
  EXPECT_EQ(at(0, 200)[0], 80);
  EXPECT_EQ(at(0, 200)[1], 64);
  // a = 0, b = 200: straight down the b axis, angle 0, distance 50.
  EXPECT_EQ(at(320, 0)[0], 50);
  EXPECT_EQ(at(320, 0)[1], 0);
  // a = -319, b = 0: angle -pi/2 stored as a two's-complement byte.
  EXPECT_EQ(static_cast<int8_t>(at(639, 200)[1]), -64);
  // The far corner (a = -319, b = -199) is the largest distance: round(376 / 4) = 94.
  EXPECT_EQ(at(639, 399)[0], 94);
}

}  // namespace
