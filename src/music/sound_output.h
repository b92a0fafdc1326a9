#pragma once
// Inside the music layer only: where rendered frames go and how far the listener
// has got. Every output pulls from the renderer and reports the device frame being
// heard now, its output buffer's latency taken into account.
#include <cstdint>

struct SoundOutput {
  bool (*open)();   // ready to pull, silent until started
  bool (*start)();
  void (*stop)();   // no pulls once it returns
  void (*close)();
  uint64_t (*heardFrame)();
  uint32_t (*underruns)();  // times the device ran dry while playing, where it tells
};

// A PulseAudio server, when one answers: its real latency and its underruns.
extern const SoundOutput PulseOutput;
// The sound card through SDL; fails without one.
extern const SoundOutput SpeakerOutput;
// No sound card: pulls in real time and throws the frames away.
extern const SoundOutput SilentOutput;
// Pulled only when told (StepSoundOutput), with a fixed latency: virtual time and tests.
extern const SoundOutput SteppedOutput;

// Stepped output: pulls frames into out (stereo 16-bit) when it is open and started;
// false otherwise, and out is left alone.
bool StepSoundOutput(int16_t* out, uint32_t frames);
void SetSteppedLatency(uint32_t frames);
