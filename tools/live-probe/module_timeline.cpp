#include "module_timeline.h"

#include "music/sound_library.h"
#include "probe_recording.h"

bool RenderModuleTimeline(const std::string& module, ModuleTimeline* timeline) {
  SoundSettings settings;
  settings.output = SoundOutputKind::Stepped;
  SetSoundSettings(settings);
  if (SoundInit(-1, SoundRate, 0, nullptr) == 0 || SoundStart() == 0) return false;
  const uint32_t music = SoundLoadMusic(0, module.c_str(), 0, 0, 0);
  if (music == 0 || SoundPlayMusic(music) == 0) return false;
  constexpr uint32_t Piece = 32;
  static int16_t block[Piece * 2];
  bool sounded = false;
  for (uint64_t frame = 0; frame < 30 * 60 * SoundRate; frame += Piece) {
    StepSoundOutput(block, Piece);
    for (uint32_t i = 0; i < Piece && !sounded; ++i) {
      if (block[2 * i] != 0 || block[2 * i + 1] != 0) {
        timeline->leadIn = frame + i;
        sounded = true;
      }
    }
    // The position after a piece is the row at its end: the row began within it.
    timeline->rowStarts.emplace(SoundChannelPosition(music), frame + Piece / 2);
    if (SoundMusicProgress(music).ended) break;
  }
  SoundFree();
  return sounded;
}
