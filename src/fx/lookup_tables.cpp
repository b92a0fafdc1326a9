/*
 * Fills the effects' global tables from square roots, arc tangents and sines, rounding each result
 * to an integer stored in a byte. The three compute functions write separate tables and read none,
 * so their order does not affect the values.
 */
#include "fx/lookup_tables.h"

#include <cmath>
#include <numbers>

int8_t SineTable[256];
int8_t NegCosineTable[256];
int8_t SineTable255[256];
uint8_t WaveTable[256];
uint8_t RingTable[320 * 200];
uint8_t BandTable[320 * 200];
uint8_t PolarTable[PolarTableWidth * PolarTableStride];

namespace {
// Nearest integer, halves to the even neighbour (the default rounding mode).
long RoundEven(double value) { return std::lrint(value); }
}  // namespace

void ComputePolarTable() {
  for (int i = 0; i < PolarTableWidth; ++i) {
    for (int j = 0; j < PolarTableHeight; ++j) {
      const double a = 320 - i;
      const double b = 200 - j;
      const long distance = RoundEven(std::sqrt(a * a + b * b) / 4.0);
      // A full turn spans about 254 steps, from -127 to 127, and negative values wrap in the byte.
      // For i = 400, j = 200 the direction is -pi/2, which rounds to -64 and is stored as 192.
      const long angle = RoundEven(std::atan2(a, b) * 81.0 / 2.0);
      PolarTable[i * PolarTableStride + j * 2] = static_cast<uint8_t>(distance);
      PolarTable[i * PolarTableStride + j * 2 + 1] = static_cast<uint8_t>(angle);
    }
  }
}

void ComputeRingAndBandTables() {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const long ring = RoundEven(std::sqrt(static_cast<double>(x * x + y * y)));
      const long band = RoundEven(std::sqrt(static_cast<double>(x * y)));
      // Distances 0 to 5 are on, 6 to 15 off, and 16 starts the next ring.
      RingTable[y * 320 + x] = ring % 16 < 6 ? 10 : 0;
      BandTable[y * 320 + x] = band % 8 < 4 ? 10 : 0;
    }
  }
}

void ComputeWaveTables() {
  const double pi = std::numbers::pi;
  for (int i = 0; i < 256; ++i) {
    SineTable[i] = static_cast<int8_t>(RoundEven(std::sin(i * pi / 128.0) * 64.0));
    NegCosineTable[i] = static_cast<int8_t>(RoundEven(-std::cos(i * pi / 128.0) * 64.0));
    SineTable255[i] = static_cast<int8_t>(RoundEven(std::sin(i * 2.0 * pi / 255.0) * 64.0));
    // The rounded sine lies in -127 to 127, so the entry stays within 1 to 255.
    WaveTable[i] = static_cast<uint8_t>(RoundEven(std::sin(i * 2.0 * pi / 255.0) * 127.0) + 128);
  }
}

void ComputeLookupTables() {
  ComputePolarTable();
  ComputeRingAndBandTables();
  ComputeWaveTables();
}
