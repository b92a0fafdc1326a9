#include "base/timing.h"

#include <ctime>

namespace {
ClockSource Clock = {nullptr, nullptr};
uint32_t StopwatchStart = 0;
}  // namespace

uint32_t SystemClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SetClockSource(ClockSource source) { Clock = source; }

uint32_t ReadClock() { return Clock.read != nullptr ? Clock.read() : SystemClock(); }

void StartStopwatch() { StopwatchStart = ReadClock(); }

uint32_t LapStopwatch() {
  const uint32_t elapsed = ReadClock() - StopwatchStart;
  StopwatchStart = ReadClock();
  return elapsed;
}

void Delay(int32_t ms) {
  const uint32_t start = ReadClock();
  if (ms <= 0) return;
  const uint32_t span = static_cast<uint32_t>(ms);
  for (;;) {
    const uint32_t elapsed = ReadClock() - start;
    if (elapsed >= span) return;
    // A busy wait on the real clock; a virtual clock moves itself forward here.
    if (Clock.wait != nullptr) Clock.wait(span - elapsed);
  }
}
