#pragma once
// In the browser: how long the show has given the page its turn in its sleeps, so
// that the display can tell the show's own work for a frame from its waits.
#include <cstdint>

// Nanoseconds spent in SleepUntilNanos since the module started.
int64_t NanosGivenToPage();
