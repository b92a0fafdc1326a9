#include "base/timing.h"

#include <cerrno>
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

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void SetClockSource(ClockSource source) { Clock = source; }

uint32_t ReadClock() { return Clock.read != nullptr ? Clock.read() : SystemClock(); }

void StartStopwatch() { StopwatchStart = ReadClock(); }

uint32_t LapStopwatch() {
  const uint32_t elapsed = ReadClock() - StopwatchStart;
  StopwatchStart = ReadClock();
  return elapsed;
}

void SleepMilliseconds(uint32_t ms) {
  timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

void Delay(int32_t ms) {
  const uint32_t start = ReadClock();
  if (ms <= 0) return;
  const uint32_t span = static_cast<uint32_t>(ms);
  for (;;) {
    const uint32_t elapsed = ReadClock() - start;
    if (elapsed >= span) return;
    if (Clock.wait != nullptr) {
      // A virtual clock moves itself forward here.
      Clock.wait(span - elapsed);
    } else if (Clock.read == nullptr && span - elapsed > 1) {
      // The real clock: sleep through all but the last millisecond, which is polled,
      // so the wait ends within a millisecond of its target without keeping a core busy.
      SleepMilliseconds(span - elapsed - 1);
    }
  }
}
