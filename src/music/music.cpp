#include "music/music.h"

#include <cstdio>

#include "base/message.h"
#include "base/program_end.h"
#include "music/sound_library.h"

namespace {
constexpr uint32_t Frequency = 44100;
constexpr uint32_t InitFlags = 32;
SoundOutputChanges Told{0, 0};

// One line each time the sound output goes away or a sound server takes the music back.
void TellOutputChanges() {
  const SoundOutputChanges now = SoundOutputChangesSoFar();
  if (now.lost != Told.lost) {
    std::fputs("vesper: the sound output stopped working; the music plays on without sound and goes back to a "
               "sound server as soon as one answers\n",
               stderr);
  }
  if (now.cameBack != Told.cameBack) std::fputs("vesper: a sound server answers again; the music plays on there\n", stderr);
  Told = now;
}
}  // namespace

uint32_t MusicOpen(const char* fileName, WindowHandle window) {
  if (SoundInit(-1, Frequency, InitFlags, window) == 0) {
    if (SoundInit(-2, Frequency, InitFlags, window) == 0) FailPlatform(nullptr, "Error in BASS_Init");
    std::fputs("vesper: no sound device found; the show plays without sound\n", stderr);
  }
  if (SoundStart() == 0) FailPlatform(nullptr, "Error in BASS_Start");
  const uint32_t handle = SoundLoadMusic(0, fileName, 0, 0, 0);
  if (handle == 0) FailPlatform(nullptr, "Error in BASS_StreamCreateFile");
  return handle;
}

void MusicPlay(uint32_t handle) {
  if (SoundPlayMusic(handle) == 0) {
    ShowMessage(nullptr, "Error in BASS_MusicPlay", nullptr, MessageIcon::None);
    return;
  }
  // The device holds a buffer of sound ahead: the first scene starts once the music
  // reaches the ear, not while the silence queued before it still plays.
  SoundWaitUntilHeard(handle, 1000);
}

uint32_t MusicPosition(uint32_t handle) {
  const uint32_t position = SoundChannelPosition(handle);
  TellOutputChanges();
  return position;
}

void MusicSetPositionLead(uint32_t ms) { SoundSetPositionLead(ms * Frequency / 1000); }

void MusicSetPositionScaler(uint32_t handle, uint32_t scaler) { SoundSetPositionScaler(handle, scaler); }

void MusicSetQuiet(uint32_t handle, bool quiet) { SoundMuteMusic(handle, quiet ? 1 : 0); }

void MusicMoveToDefaultOutput(uint32_t, WindowHandle window) {
  if (SoundMoveToDefaultOutput() == 0) FailPlatform(window, "Error in BASS_Init");
}

int64_t MusicHeardMs(uint32_t handle) {
  const int64_t frames = SoundHeardMusicFrames(handle);
  TellOutputChanges();
  return frames < 0 ? -1 : frames * 1000 / Frequency;
}

uint32_t MusicUnderruns() { return SoundUnderruns(); }

MusicOutputChanges MusicOutputChangesSoFar() {
  const SoundOutputChanges changes = SoundOutputChangesSoFar();
  return MusicOutputChanges{changes.lost, changes.cameBack};
}

void MusicStop(uint32_t handle) {
  SoundChannelStop(handle);
  SoundStop();
  SoundFree();
}
