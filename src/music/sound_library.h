#pragma once
// Our sound library: nine calls that start the output, load a module, play it,
// report its position and shut everything down, in the order the music player
// makes them. Each returns 0 on failure where the player looks at the result.
#include <cstddef>
#include <cstdint>

#include "base/window_handle.h"

// device -1: the default output (the sound card, or the stepped output when the
// settings ask for it); device -2: a silent output that plays in real time without
// a sound card. flags are accepted and ignored; frequency must be 44100.
int SoundInit(int32_t device, uint32_t frequency, uint32_t flags, WindowHandle window);
int SoundStart();
// Reads the whole file into memory; 0 when it cannot be read or is no module.
uint32_t SoundLoadMusic(int fromMemory, const char* fileName, uint64_t offset, uint32_t length, uint32_t flags);
int SoundPlayMusic(uint32_t handle);
// Loads a module held in memory with the settings the show plays it with and releases
// it at once, without any output: 1 when it is a module we can play, 0 when not (or
// while a module is loaded for the show). For tools and fuzzing.
int SoundProbeModule(const void* data, size_t size);
// Order in the low word, row times the scaler in the high word, as heard now.
uint32_t SoundChannelPosition(uint32_t handle);
int SoundSetPositionScaler(uint32_t handle, uint32_t scaler);
// Mutes or unmutes every channel of the music on the stepped output (0 elsewhere):
// muted, it plays on as heard without the work of mixing.
int SoundMuteMusic(uint32_t handle, int muted);
// From the stepped output to the default one (the sound card, or the silent output
// without one), the music going on from the frame it has reached, heard from there.
// 0 when no stepped output runs or neither output opens (the stepped one is gone then).
int SoundMoveToDefaultOutput();
// The position reports what will be heard this many frames from now (0 at first), so
// that a picture drawn from it shows when its sound is heard. Real-time outputs only:
// the stepped output keeps reporting what is heard.
void SoundSetPositionLead(uint32_t frames);
// Waits (on the real clock, at most longestMs) until the music begins to be heard;
// returns at once on the stepped output, where nothing is heard until time moves on.
void SoundWaitUntilHeard(uint32_t handle, uint32_t longestMs);
int SoundChannelStop(uint32_t handle);
int SoundStop();
int SoundFree();

// Which output device -1 stands for. Stepped: pulled only by StepSoundOutput, and
// heard steppedLatency frames after it was pulled.
enum class SoundOutputKind { Speakers, Stepped };
struct SoundSettings {
  SoundOutputKind output = SoundOutputKind::Speakers;
  uint32_t steppedLatency = 0;
};
void SetSoundSettings(const SoundSettings& settings);

// For tests: calls that fail whatever happens.
struct SoundFaults {
  bool initDefault = false, initSilent = false, start = false, loadMusic = false, playMusic = false;
};
void SetSoundFaults(const SoundFaults& faults);

// The calls made so far, in order, e.g. "Init(-1) Init(-2) Start LoadMusic PlayMusic";
// position and scaler calls are left out.
const char* SoundCallTrace();
void ClearSoundCallTrace();

// The library as it is when the program starts: any output stopped and closed, no
// module loaded, the scaler 1, settings and faults at their defaults, an empty trace.
// The show never calls it; a test calls it first so that it sees nothing an earlier
// test left behind.
void ResetSoundLibrary();

// Pulls frames from the stepped output into out (stereo 16-bit) when it runs; false otherwise.
bool StepSoundOutput(int16_t* out, uint32_t frames);

// How far the music has been heard, for tools and the capture of the show.
struct MusicProgress {
  bool started;           // the music has begun to sound
  bool ended;             // the song has played to its end and been heard
  uint64_t heardFrames;   // frames at 44100 Hz heard since the music began
  uint64_t lengthFrames;  // the song's length in frames, once its end has been rendered (else 0)
};
MusicProgress SoundMusicProgress(uint32_t handle);

// Frames at 44100 Hz of the music leaving the sound device now (the frames handed to
// the device minus those its latency still holds); -1 before the music is heard.
int64_t SoundHeardMusicFrames(uint32_t handle);
// A real-time output that stops working while the music plays (its PulseAudio server
// killed or restarted, its stream or device gone) hands the music to the silent output,
// which goes on in real time from what was heard last; a PulseAudio server that answers
// again takes it back within a second, from where the music has got to. Checked
// whenever the position or progress is asked. How often each happened since the
// output was started:
struct SoundOutputChanges {
  uint32_t lost;      // times an output stopped working and the silent one took over
  uint32_t cameBack;  // times a sound server took the music back
};
SoundOutputChanges SoundOutputChangesSoFar();
// The output playing now: "pulseaudio", "sdl", "silent", "stepped" or "none".
const char* SoundOutputName();

// How often the output devices ran dry while playing since the program started (or
// the last reset), where the device tells; outputs already shut down still count.
uint32_t SoundUnderruns();
