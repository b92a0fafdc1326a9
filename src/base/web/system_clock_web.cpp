// The clock in a browser page: the page's monotonic clock, and a sleep that gives the
// page its turn (drawing, keys, the sound queue) until the show's wait is over.
#include <emscripten.h>

#include <cmath>

#include "base/timing.h"
#include "base/web/page_turns.h"

namespace {
int64_t Given = 0;
}  // namespace

uint32_t SystemClock() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now())); }

int64_t MonotonicNanos() { return static_cast<int64_t>(std::llround(emscripten_get_now() * 1e6)); }

void SleepUntilNanos(int64_t nanos) {
  const int64_t left = nanos - MonotonicNanos();
  if (left <= 0) return;
  const int64_t before = MonotonicNanos();
  emscripten_sleep(static_cast<unsigned>((left + 999999) / 1000000));
  Given += MonotonicNanos() - before;
}

int64_t NanosGivenToPage() { return Given; }
