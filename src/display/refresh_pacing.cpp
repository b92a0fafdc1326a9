#include "display/refresh_pacing.h"

#include "base/timing.h"

namespace {
bool Active = false;
bool PacedByUs = false;
int64_t IntervalNanos = 0;
int64_t LastFlip = 0;   // when the previous flip returned
int64_t LastTick = 0;   // the refresh tick the previous frame was shown on
int QuickPresents = 0;  // presents seen too soon after the one before
// Two quick presents, not one: a single one may follow a present that was itself late.
constexpr int QuickPresentsToDecide = 2;
}  // namespace

void StartRefreshPacing(int refreshHz) {
  Active = true;
  PacedByUs = false;
  IntervalNanos = 1000000000 / (refreshHz > 0 ? refreshHz : 60);
  LastFlip = 0;
  LastTick = 0;
  QuickPresents = 0;
}

void StopRefreshPacing() {
  Active = false;
  PacedByUs = false;
}

bool RefreshPacedByUs() { return PacedByUs; }

void PaceAfterFlip(int64_t flippedNanos) {
  if (!Active) return;
  if (!PacedByUs) {
    if (LastFlip != 0 && flippedNanos - LastFlip < IntervalNanos / 2 && ++QuickPresents >= QuickPresentsToDecide) {
      PacedByUs = true;
      LastTick = flippedNanos;
    }
    LastFlip = flippedNanos;
    return;
  }
  // A frame later than its tick starts the ticks again from itself: no catching up.
  const int64_t next = LastTick + IntervalNanos;
  if (flippedNanos >= next) {
    LastTick = flippedNanos;
    return;
  }
  SleepUntilNanos(next);
  LastTick = next;
}
