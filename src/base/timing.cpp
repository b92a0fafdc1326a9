#include "base/timing.h"

namespace {
ClockSource Clock = {nullptr, nullptr};
uint32_t StopwatchStart = 0;
constexpr int64_t NanosPerMs = 1000000;
}  // namespace

void SetClockSource(ClockSource source) { Clock = source; }

uint32_t ReadClock() { return Clock.read != nullptr ? Clock.read() : SystemClock(); }

bool UsingSystemClock() { return Clock.read == nullptr; }

void StartStopwatch() { StopwatchStart = ReadClock(); }

uint32_t LapStopwatch() {
  const uint32_t elapsed = ReadClock() - StopwatchStart;
  StopwatchStart = ReadClock();
  return elapsed;
}

void SleepMilliseconds(uint32_t ms) { SleepUntilNanos(MonotonicNanos() + static_cast<int64_t>(ms) * NanosPerMs); }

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
