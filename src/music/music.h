#pragma once
// The music player: loads the module, plays it once from the start, and reports
// what is being heard as the show's clock. Fatal failures show a message box and
// end the program with status 0.
#include <cstdint>

#include "base/window_handle.h"

// Starts the sound output (the default one, else the silent one) and loads the
// whole module from fileName, which may be deleted as soon as this returns.
uint32_t MusicOpen(const char* fileName, WindowHandle window);
// Starts playing and returns once the music begins to be heard (at most a second; at
// once in virtual time); a failure is shown and the program goes on.
void MusicPlay(uint32_t handle);
// Pattern order in the low word, row times the scaler in the high word, as heard now.
uint32_t MusicPosition(uint32_t handle);
// MusicPosition reports what will be heard ms from now (0 until set; not in virtual time).
void MusicSetPositionLead(uint32_t ms);
// The scaler is 1 until set: at 4 a 64-row pattern reports rows 0 to 255.
void MusicSetPositionScaler(uint32_t handle, uint32_t scaler);
// In virtual time only: quiet, the music plays on as heard (its position moves as it
// would) without mixing its sound, for a run that skips ahead to an order.
void MusicSetQuiet(uint32_t handle, bool quiet);
// Leaves virtual time's output for the sound card (or the silent output without one),
// the music going on from where it is; failing both, a message box and the end.
void MusicMoveToDefaultOutput(uint32_t handle, WindowHandle window);
// Ms into the music leaving the sound device now, its latency taken off; -1 before
// the music is heard.
int64_t MusicHeardMs(uint32_t handle);
// How often the sound device ran dry while playing, where it tells (0 elsewhere).
uint32_t MusicUnderruns();
// When the sound output stops working mid-show (the sound server killed or restarted,
// the device gone), the music goes on without sound in real time from what was heard
// last, and a PulseAudio server that answers again takes it back within a second; the
// show's clock keeps running throughout. One line on standard error says each change.
// How often each happened:
struct MusicOutputChanges {
  uint32_t lost, cameBack;
};
MusicOutputChanges MusicOutputChangesSoFar();
// Stops the music and shuts the sound output down.
void MusicStop(uint32_t handle);
