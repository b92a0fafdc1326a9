// The tunnel's direction byte without the arc tangent, against the arc tangent
// itself: everywhere the rounding turns from one byte to the next, over a sweep of
// float quotients, random doubles, and the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "fx/ray_casters.h"

namespace {

// |arctan q| x 512 / pi rounded half to even, 256 kept as 0, NaN as 0.
uint8_t LibraryDirection(double q) {
  const double value = std::fabs(std::atan(q)) * 512.0 / std::numbers::pi;
  if (std::isnan(value)) return 0;
  return static_cast<uint8_t>(std::llrint(value));
}

double DoubleOfBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
uint64_t BitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Both signs of q.
int Mismatches(double q) {
  return (DirectionByte(q) != LibraryDirection(q)) + (DirectionByte(-q) != LibraryDirection(-q));
}

// The byte turns from k to k + 1 where |q| = tan((k + 1/2) pi / 512). The doubles
// within 4096 of that estimate on either side hold the turn wherever the library's
// rounding puts it (near the largest quotients a step of the rounded value spans
// some hundreds of doubles).
TEST(DirectionByte, SameAsTheArcTangentAroundEveryTurn) {
  int wrong = 0, turns = 0;
  for (int k = 0; k < 256; ++k) {
    const double estimate = std::tan((k + 0.5) * std::numbers::pi / 512.0);
    const uint64_t centre = BitsOf(estimate);
    bool turned = false;
    for (uint64_t bits = centre - 4096; bits <= centre + 4096; ++bits) {
      const double q = DoubleOfBits(bits);
      wrong += Mismatches(q);
      turned = turned || LibraryDirection(q) != LibraryDirection(DoubleOfBits(bits - 1));
    }
    turns += turned;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(turns, 256);  // every turn lay inside its window
}

// Every 4099th float as a quotient (all 2^31 non-negative ones with
// VESPER_EXHAUSTIVE=1, some minutes), then random doubles of every exponent.
TEST(DirectionByte, SameAsTheArcTangentOverFloatsAndRandomDoubles) {
  const uint64_t stride = std::getenv("VESPER_EXHAUSTIVE") != nullptr ? 1 : 4099;
  int wrong = 0;
  for (uint64_t bits = 0; bits <= 0x7F800000u; bits += stride) {
    uint32_t b32 = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b32, sizeof f);
    wrong += Mismatches(static_cast<double>(f));
  }
  std::mt19937_64 random(27);
  for (int n = 0; n < 200000; ++n) wrong += Mismatches(DoubleOfBits(random() & 0x7FFFFFFFFFFFFFFFu));
  EXPECT_EQ(wrong, 0);
}

TEST(DirectionByte, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double q;
    int expected;
  };
  const Case cases[] = {
      {0.0, 0}, {-0.0, 0}, {1.0, 128}, {-1.0, 128}, {inf, 0}, {-inf, 0},  // pi/2 is 256, stored as 0
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::denorm_min(), 0},
      {std::numeric_limits<double>::max(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionByte(c.q), c.expected) << c.q;
    EXPECT_EQ(LibraryDirection(c.q), c.expected) << c.q;
  }
}

}  // namespace
