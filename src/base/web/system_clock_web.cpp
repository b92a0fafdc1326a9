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

namespace {
// A timer of the page wakes a millisecond or more late (4 ms once timers nest), and a
// paced frame woken late may miss the paint it was drawn for: the timer stops short of the
// moment, and the last of the wait goes on messages to the page itself, which come within
// microseconds and leave the browser its turn between them.
EM_ASYNC_JS(void, SleepUntilPageMs, (double target), {
  const coarse = target - performance.now() - 2;
  if (coarse > 0) await new Promise((resolve) => setTimeout(resolve, coarse));
  if (performance.now() >= target) return;
  const channel = Module.vesperWakeChannel || (Module.vesperWakeChannel = new MessageChannel());
  await new Promise((resolve) => {
    channel.port1.onmessage = () => {
      if (performance.now() >= target) resolve();
      else channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
  });
});
}  // namespace

void SleepUntilNanos(int64_t nanos) {
  const int64_t left = nanos - MonotonicNanos();
  if (left <= 0) return;
  const int64_t before = MonotonicNanos();
  SleepUntilPageMs(static_cast<double>(nanos) / 1e6);
  Given += MonotonicNanos() - before;
}

int64_t NanosGivenToPage() { return Given; }
