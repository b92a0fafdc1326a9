#include "base/timing.h"

namespace {
ClockSource Clock = {nullptr, nullptr};
uint32_t StopwatchStart = 0;

// The system clock's paced frames, in nanoseconds: the stopwatch's start, and where the
// last budget ended (0: no budget waiting to be carried on).
int64_t StopwatchStartNanos = 0;
int64_t BudgetEndNanos = 0;
// A frame started this soon after the last budget ended belongs to the same run of paced
// frames; a later one (a scene's loading, a slow message) starts the run again.
constexpr int64_t CarryBudgetWithinNanos = 10000000;
constexpr int64_t NanosPerMs = 1000000;
PacedWaitCounts PacedWaits = {};

bool OnSystemClock() { return Clock.read == nullptr; }
}  // namespace

void SetClockSource(ClockSource source) { Clock = source; }

uint32_t ReadClock() { return Clock.read != nullptr ? Clock.read() : SystemClock(); }

void StartStopwatch() {
  StopwatchStart = ReadClock();
  if (!OnSystemClock()) return;
  const int64_t now = MonotonicNanos();
  const bool carried = BudgetEndNanos != 0 && now - BudgetEndNanos < CarryBudgetWithinNanos;
  StopwatchStartNanos = carried ? BudgetEndNanos : now;
  BudgetEndNanos = 0;
}

void WaitOutStopwatch(uint32_t budgetMs) {
  if (!OnSystemClock()) {
    const uint32_t elapsed = LapStopwatch();
    Delay(static_cast<int32_t>(budgetMs) - static_cast<int32_t>(elapsed));
    return;
  }
  const int64_t target = StopwatchStartNanos + static_cast<int64_t>(budgetMs) * NanosPerMs;
  ++PacedWaits.waits;
  if (MonotonicNanos() > target) {
    ++PacedWaits.drawnPastBudget;
  } else {
    // An absolute deadline wakes within a fraction of a millisecond of its time, so nothing
    // is polled: a paced scene's frames would otherwise keep a core busy a millisecond each.
    SleepUntilNanos(target);
    if (MonotonicNanos() - target > NanosPerMs) ++PacedWaits.wokeLate;
  }
  // Also after a late wake or a drawing that overran: the next frame then catches up, and
  // one that comes too late to catch up starts the run again (StartStopwatch).
  BudgetEndNanos = target;
  StopwatchStart = ReadClock();
}

PacedWaitCounts PacedWaitsSoFar() { return PacedWaits; }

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
