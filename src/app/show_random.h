#pragma once
// The shaking offsets of the scenes: a fixed-seed generator, never seeded from the
// clock, so the shaking is the same on every run. The values drawn for the frame
// being made are kept until the frame is presented, for the capture's log.
#include <cstdint>

// An integer from 0 to n - 1 (n of at least 1).
uint32_t ShowRandom(uint32_t n);
// Back to the fixed seed (the start of a run), with no values kept.
void ResetShowRandom();

constexpr uint32_t FrameRandomCapacity = 16;
// The values drawn since the last presented frame, in the order drawn.
struct FrameRandoms {
  uint32_t count;
  uint32_t values[FrameRandomCapacity];
};
const FrameRandoms& CurrentFrameRandoms();
void ClearFrameRandoms();
