#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/round_half_even.h"

namespace {

// The floats the drawing code rounds (a vertex's x, y, u, v and z are singles,
// scaled by 1, 256 and 65536 or taken from 319): every 61st bit pattern, and all
// 2^32 of them (about a minute) with VESPER_EXHAUSTIVE=1 in the environment. A
// build with the sanitizers, many times slower, takes every 997th.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t DefaultFloatStride = 997;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uint64_t DefaultFloatStride = 997;
#else
constexpr uint64_t DefaultFloatStride = 61;
#endif
#else
constexpr uint64_t DefaultFloatStride = 61;
#endif

uint64_t FloatStride() { return std::getenv("VESPER_EXHAUSTIVE") != nullptr ? 1 : DefaultFloatStride; }

float FloatOfBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

TEST(RoundHalfEven, TheHalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    int64_t rounded;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {160.5, 160}, {161.5, 162},
               {0.49999999999999994, 0}, {4503599627370495.5, 4503599627370496}, {-7.25, -7}, {7.75, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToInt64(c.value), c.rounded) << c.value;
    EXPECT_EQ(RoundToWhole(c.value), static_cast<double>(c.rounded)) << c.value;
  }
  // A zero result keeps the sign; what is already whole, infinite or NaN stays as it is.
  EXPECT_TRUE(std::signbit(RoundToWhole(-0.25)));
  EXPECT_TRUE(std::signbit(RoundToWhole(-0.0)));
  EXPECT_FALSE(std::signbit(RoundToWhole(0.5)));
  EXPECT_EQ(RoundToWhole(1e300), 1e300);
  EXPECT_EQ(RoundToWhole(-INFINITY), -INFINITY);
  EXPECT_TRUE(std::isnan(RoundToWhole(NAN)));
}

TEST(RoundHalfEven, AgreesWithTheLibraryOnEveryFloatTheRasteriserRounds) {
  uint64_t wrong = 0;
  const uint64_t stride = FloatStride();
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += stride) {
    const float f = FloatOfBits(static_cast<uint32_t>(bits));
    const double inputs[] = {double(f), double(f) * 256.0, double(f) * 65536.0, 319.0 - f};
    for (double x : inputs) {
      if (RoundToInt64(x) != std::llrint(x)) ++wrong;
      if (!SameDouble(RoundToWhole(x), std::nearbyint(x))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(RoundHalfEven, AgreesWithTheLibraryOnDoubles) {
  // Projections give any double: near every power of two, just either side of
  // every half up to 2^53, and a spread of random bit patterns.
  uint64_t wrong = 0;
  auto check = [&wrong](double x) {
    for (double v : {x, -x}) {
      if (RoundToInt64(v) != std::llrint(v)) ++wrong;
      if (!SameDouble(RoundToWhole(v), std::nearbyint(v))) ++wrong;
    }
  };
  for (int e = -1080; e <= 1024; ++e) {
    const double p = std::ldexp(1.0, e);
    for (double x : {p, std::nextafter(p, 0.0), std::nextafter(p, INFINITY), p * 1.5, p + 0.5}) check(x);
  }
  for (int e = 0; e <= 54; ++e) {
    const double half = std::ldexp(1.0, e) + 0.5;
    for (double x : {half, std::nextafter(half, 0.0), std::nextafter(half, INFINITY)}) check(x);
  }
  check(DBL_MAX);
  check(DBL_MIN);
  check(DBL_TRUE_MIN);
  check(INFINITY);
  check(NAN);
  std::mt19937_64 random(27);
  for (int k = 0; k < 2000000; ++k) {
    const uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    check(x);
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
