#include "app/show_start.h"

#include <cstdio>

#include "app/program_handles.h"
#include "app/show_table.h"
#include "base/program_end.h"
#include "base/timing.h"
#include "music/music.h"

namespace {
bool Skipping = false;
uint16_t StartOrder = 0;
void (*Arrived)() = nullptr;
uint32_t StartMs = 0;
}  // namespace

uint16_t LastStartOrder() { return LastShowOrder(); }

void StartShowAtOrder(uint16_t order, void (*arrived)()) {
  Skipping = true;
  StartOrder = order;
  Arrived = arrived;
  StartMs = 0;
}

bool SkippingShow() { return Skipping; }

bool ArriveAtShowOrder(uint16_t order) {
  if (!Skipping) return false;
  if (order < StartOrder) {
    // A song that ends before the order would leave the skip running for ever.
    if (MusicProgressSoFar(MainMusic).ended) {
      std::fprintf(stderr, "vesper: the music ended at order %u before it reached order %u, where the show was to start\n",
                   order, StartOrder);
      EndProgram(1);
    }
    return false;
  }
  Skipping = false;
  MusicSetQuiet(MainMusic, false);
  if (Arrived != nullptr) Arrived();
  // After the caller's step: the show may have left virtual time for the system clock.
  StartMs = ReadClock();
  return true;
}

uint32_t ShowStartMs() { return StartMs; }

void ForgetShowStart() {
  Skipping = false;
  StartOrder = 0;
  Arrived = nullptr;
  StartMs = 0;
}
