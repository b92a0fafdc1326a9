#pragma once
// Inside the display layer only: presentation at the display's refresh rate where
// the driver does not wait for the vertical retrace itself (a virtual display, some
// compositors). A present that returns sooner after the one before than any retrace
// could come shows that the driver does not wait; from then on each present is
// followed by a sleep until the next refresh tick, so an unpaced scene presents at
// the refresh rate instead of as fast as it can.
#include <cstdint>

// Starts again with the refresh rate of the display mode (0: it reports none, 60 Hz),
// trusting the driver until it shows otherwise.
void StartRefreshPacing(int refreshHz);
// Pacing off (the headless and faulty backends, which present in virtual or test time).
void StopRefreshPacing();
// Called right after every flip, with the monotonic clock then (ns): notes the
// present and, where the driver does not wait, sleeps until the next refresh tick.
void PaceAfterFlip(int64_t flippedNanos);
// True once the driver was seen not to wait for the retrace.
bool RefreshPacedByUs();
