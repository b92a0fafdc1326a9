#pragma once
// Inside the music layer only: where rendered frames go and how far the listener
// has got. Every output pulls from the renderer and reports the device frame being
// heard now, its output buffer's latency taken into account.
#include <cstdint>

// Where an output that stopped working had got to: the device frame heard last, and
// when (monotonic clock, ns).
struct SoundLoss {
  uint64_t heardFrame;
  int64_t nanos;
};

struct SoundOutput {
  bool (*open)();   // ready to pull, silent until started
  bool (*start)();
  void (*stop)();   // no pulls once it returns
  void (*close)();
  uint64_t (*heardFrame)();
  uint32_t (*underruns)();  // times the device ran dry while playing, where it tells
  // True once the output stopped working while started (its server or device gone):
  // nothing is heard from it any more. Asked on the show's thread.
  bool (*lost)(SoundLoss* loss);
};

// A PulseAudio server, when one answers: its real latency and its underruns.
extern const SoundOutput PulseOutput;
// Opens the PulseAudio output and plays silence into it until the server keeps pace
// with the stream, so that the music its start hands it is heard at once: for a server
// that comes back while the silent output stands in. Not on the show's thread.
bool OpenWarmPulseOutput();
// The sound card through SDL; fails without one.
extern const SoundOutput SpeakerOutput;
// No sound card: pulls in real time and throws the frames away.
extern const SoundOutput SilentOutput;
// The next start of the silent output goes on from heardFrame, heard at the monotonic
// time nanos (rather than from the renderer's frame, now): it stands in for an output
// that stopped working, its clock running on from what was heard last.
void ResumeSilentOutputFrom(uint64_t heardFrame, int64_t nanos);
// Pulled only when told (StepSoundOutput, music.h), with a fixed latency: virtual time and tests.
extern const SoundOutput SteppedOutput;
void SetSteppedLatency(uint32_t frames);
