#pragma once
// The music player: loads the module, plays it once from the start on one sound
// output, and reports what is being heard as the show's clock. The outputs it plays
// on: a PulseAudio server, else the sound card through SDL, else a silent output that
// keeps time without a card; the stepped output for virtual time and tests; the web
// page's sound in a browser. Fatal failures show a message box and end the program
// with status 0.
#include <cstddef>
#include <cstdint>

#include "base/window_handle.h"
#include "music/output_changes.h"

// Opens the default output (the stepped one when the settings ask for it), else the
// silent one, starts it and loads the whole module from fileName, which may be deleted
// as soon as this returns. The handle names this load of the module (the loads so far,
// counting from 1): every other operation takes it and does nothing for another one.
uint32_t MusicOpen(const char* fileName, WindowHandle window);
// MusicOpen for a tool that reports failures its own way: no message and no end, and
// no fallback to the silent output. The handle, or 0 with *failed naming the step.
enum class MusicOpenStep { Output, Start, Load };
uint32_t MusicOpenOrFail(const char* fileName, MusicOpenStep* failed);
// Starts playing and returns once the music begins to be heard, or is that close to it
// that a read of the position with its lead (MusicSetPositionLead) would reach it (at most
// three seconds; at once in virtual time); a failure is shown and the program goes on.
void MusicPlay(uint32_t handle);
// Pattern order in the low word, row times the scaler in the high word, as heard now
// (0xFFFFFFFF for a handle that is not the loaded music's).
uint32_t MusicPosition(uint32_t handle);
// MusicPosition reports what will be heard ms from now (0 until set; not in virtual time).
void MusicSetPositionLead(uint32_t ms);
// The lead last set, in milliseconds.
uint32_t MusicPositionLead();
// The time into the music, in nanoseconds, of the position MusicPosition would report now
// (its lead included): the clock that paced frames keep step with. -1 before the music
// starts, once it has ended, and for a handle that is not the loaded music's.
int64_t MusicClockNanos(uint32_t handle);
// From now on a read of the position with a lead reports nothing before nanos into the music
// (MusicClockNanos's clock): a point of that clock already read counts as read, as the
// position never goes back when the lead shrinks. Nothing changes in virtual time.
void MusicHoldPositionFrom(uint32_t handle, int64_t nanos);
// On the same clock, when the order was last entered; -1 while it has not been played.
int64_t MusicOrderStartNanos(uint32_t handle, uint32_t order);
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

// How far the music has been heard, for tools and the capture of the show.
struct MusicProgress {
  bool started;           // the music has begun to sound
  bool ended;             // the song has played to its end and been heard
  uint64_t heardFrames;   // frames at 44100 Hz heard since the music began
  uint64_t lengthFrames;  // the song's length in frames, once its end has been rendered (else 0)
};
MusicProgress MusicProgressSoFar(uint32_t handle);

// How often the sound devices ran dry while playing since the program started (or the
// last reset), where the device tells; outputs already shut down still count.
uint32_t MusicUnderruns();
// When the sound output stops working mid-show (the sound server killed or restarted,
// the device gone), the music goes on without sound in real time from what was heard
// last, and a PulseAudio server that answers again takes it back within a second; the
// show's clock keeps running throughout. One line on standard error says each change.
// How often each happened since the program started (or the last ResetMusic):
MusicOutputChanges MusicOutputChangesSoFar();
// The output playing now: "pulseaudio", "sdl", "silent", "stepped" or "none".
const char* MusicOutputName();
// Stops the music and shuts the sound output down; the module is let go.
void MusicStop(uint32_t handle);

// Loads a module held in memory with the settings the show plays it with and lets it
// go at once, without any output: true when it is a module we can play (false too
// while a module is loaded for the show). For tools and fuzzing.
bool MusicIsPlayable(const void* data, size_t size);

// The stepped output, when it plays: pulls the next frames into out (stereo 16-bit);
// false otherwise, and out is left alone.
bool StepSoundOutput(int16_t* out, uint32_t frames);

// The music as it is when the program starts: no output, no module, the scaler 1, no
// lead, the settings and faults at their defaults. The show never calls it; a test
// calls it first so that it sees nothing an earlier test left behind.
void ResetMusic();
