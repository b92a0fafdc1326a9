/*
 * Has no thread or device of its own: this output pulls frames only inside StepSoundOutput, on the
 * caller's thread, and the position heard is derived from the renderer's count.
 */
#include "music/module_renderer.h"
#include "music/music.h"
#include "music/sound_output.h"

namespace {
uint32_t Latency = 0;
bool IsOpen = false, IsStarted = false;

bool Open() {
  IsOpen = true;
  IsStarted = false;
  return true;
}

bool Start() {
  IsStarted = IsOpen;
  return IsStarted;
}

void Stop() { IsStarted = false; }

void Close() {
  IsOpen = false;
  IsStarted = false;
}

// The frame pulled Latency frames ago is the one sounding now.
uint64_t HeardFrame() {
  const uint64_t rendered = RenderedDeviceFrames();
  return rendered > Latency ? rendered - Latency : 0;
}
uint32_t NoUnderruns() { return 0; }
bool NeverLost(SoundLoss*) { return false; }
}  // namespace

void SetSteppedLatency(uint32_t frames) { Latency = frames; }

// Returns false with out untouched unless started, so the caller has to fill the block itself.
bool StepSoundOutput(int16_t* out, uint32_t frames) {
  if (!IsStarted) return false;
  RenderDeviceFrames(out, frames);
  return true;
}

const SoundOutput SteppedOutput = {Open, Start, Stop, Close, HeardFrame, NoUnderruns, NeverLost};
