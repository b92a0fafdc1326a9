#pragma once
// The millisecond clock, the frame-pacing stopwatch and the delay.
// All differences are unsigned 32-bit, so a wrap of the counter is harmless.
#include <cstdint>

// The clock behind a seam: tests install a fake one to cross the 2^32 wrap
// without waiting, and virtual time installs one that Delay advances itself.
struct ClockSource {
  uint32_t (*read)();           // current reading in milliseconds
  void (*wait)(uint32_t ms);    // called while Delay still has ms to go; null: keep polling
};

// Installs a clock; a source with a null read restores the monotonic system clock.
void SetClockSource(ClockSource source);
// The monotonic system clock in milliseconds, modulo 2^32.
uint32_t SystemClock();
// The monotonic system clock in nanoseconds, for measuring the live show.
int64_t MonotonicNanos();
// One reading of the current clock.
uint32_t ReadClock();
// True while no clock is installed: the show runs live on the system clock.
bool UsingSystemClock();

// Start mark := a clock reading.
void StartStopwatch();
// Reading minus start mark (mod 2^32); then the stopwatch starts again on a fresh reading.
uint32_t LapStopwatch();
// Waits at least ms milliseconds; 0 or negative returns after one reading. On the system
// clock it sleeps through all but the last millisecond and polls that one, so it returns
// within about a millisecond of its target without keeping a core busy.
void Delay(int32_t ms);
// Sleeps about ms milliseconds on the system, whatever clock is installed.
void SleepMilliseconds(uint32_t ms);
// Sleeps until the monotonic system clock reads nanos (at once when it already does).
void SleepUntilNanos(int64_t nanos);
