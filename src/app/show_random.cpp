/*
 * Each draw advances one shared xorshift32 state and logs its result in a fixed-size list.
 */
#include "app/show_random.h"

namespace {
constexpr uint32_t Seed = 0x9E3779B9u;
uint32_t State = Seed;
FrameRandoms Drawn{};
}  // namespace

// xorshift32: small, fast, and the same sequence on every machine.
uint32_t ShowRandom(uint32_t n) {
  State ^= State << 13;
  State ^= State >> 17;
  State ^= State << 5;
  const uint32_t value = n > 1 ? State % n : 0;
  // Past 16 draws in a frame the value is still returned, only not kept.
  if (Drawn.count < FrameRandomCapacity) Drawn.values[Drawn.count++] = value;
  return value;
}

void ResetShowRandom() {
  State = Seed;
  Drawn.count = 0;
}

const FrameRandoms& CurrentFrameRandoms() { return Drawn; }

void ClearFrameRandoms() { Drawn.count = 0; }
