#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "music/heard_report.h"
#include "music/module_renderer.h"
#include "music/sound_output.h"

namespace {
SDL_AudioDeviceID Device = 0;
uint32_t BufferFrames = 0;

// What the last callback saw: the frame it began to fill and when.
HeardChannel Heard;
uint64_t LastHeard = 0;
bool Started = false;

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Pull(void*, Uint8* stream, int length) {
  const int64_t now = NowNanos();
  const uint64_t before = RenderedDeviceFrames();
  RenderDeviceFrames(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
  PublishHeard(&Heard, before, now);
}

// The sound libraries below SDL (ALSA's first) print their own lines on standard
// error when they find no device; the show says it once in its own words instead.
int SilenceStandardError() {
  std::fflush(stderr);
  const int kept = dup(STDERR_FILENO);
  const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nothing >= 0) {
    dup2(nothing, STDERR_FILENO);
    close(nothing);
  }
  return kept;
}

void RestoreStandardError(int kept) {
  if (kept < 0) return;
  dup2(kept, STDERR_FILENO);
  close(kept);
}

bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(OutputRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  // About 46 ms a buffer: the sound thread may wait that long for a core before the card runs dry.
  wanted.samples = 2048;
  wanted.callback = Pull;
  SDL_AudioSpec granted{};
  // No changes allowed: SDL converts to whatever the card takes.
  Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, 0);
  if (Device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  BufferFrames = granted.samples;
  ClearHeard(&Heard);
  Started = false;
  // Opened on a renderer that has already played (a run moved here from virtual
  // time): what is heard starts where it got to, never earlier.
  LastHeard = RenderedDeviceFrames();
  return true;
}

bool Open() {
  const int kept = SilenceStandardError();
  const bool opened = OpenDevice();
  RestoreStandardError(kept);
  return opened;
}

bool Start() {
  SDL_PauseAudioDevice(Device, 0);
  Started = true;
  return true;
}

void Stop() {
  SDL_PauseAudioDevice(Device, 1);
  Started = false;
}

void Close() {
  if (Device != 0) SDL_CloseAudioDevice(Device);
  Device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The buffer filled by a callback starts to sound once the buffer queued before it
// has played: one buffer after the callback. From then the cursor runs in real time.
uint64_t HeardFrame() {
  HeardReport report{};
  if (!ReadHeard(&Heard, &report)) return LastHeard;
  const uint64_t frame = report.frame;
  int64_t elapsed = (NowNanos() - report.nanos) * OutputRate / 1000000000;
  if (elapsed < 0) elapsed = 0;
  if (elapsed > BufferFrames * 2) elapsed = BufferFrames * 2;
  const uint64_t reached = frame + static_cast<uint64_t>(elapsed);
  const uint64_t heard = reached > BufferFrames ? reached - BufferFrames : 0;
  if (heard > LastHeard) LastHeard = heard;
  return LastHeard;
}
uint32_t NoUnderruns() { return 0; }

// SDL stops a device that was unplugged or whose server went away.
bool WasLost(SoundLoss* loss) {
  if (!Started || Device == 0 || SDL_GetAudioDeviceStatus(Device) != SDL_AUDIO_STOPPED) return false;
  loss->heardFrame = HeardFrame();
  loss->nanos = NowNanos();
  return true;
}
}  // namespace

const SoundOutput SpeakerOutput = {Open, Start, Stop, Close, HeardFrame, NoUnderruns, WasLost};
