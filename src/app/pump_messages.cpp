/*
 * Fetches, translates and dispatches queued messages one by one until the peek finds none.
 */
#include "app/pump_messages.h"

#include "app/program_handles.h"
#include "base/program_end.h"
#include "display/window_messages.h"
#include "music/music.h"

void PumpMessages() {
  WindowMessage message;
  while (PeekWindowMessage()) {
    const int got = GetWindowMessage(&message);
    if (got == 0) {
      MusicStop(MainMusic);
      EndProgram(0);
    }
    // A failed fetch leaves nothing valid to dispatch.
    if (got < 0) return;
    TranslateWindowMessage(&message);
    DispatchWindowMessage(&message);
  }
}
