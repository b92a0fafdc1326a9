/*
 * Steps a module through the sound output piece by piece, noting its first non-zero sample and
 * when each row first shows. A row visited again keeps its first time, as emplace leaves an
 * existing key alone.
 */
#include "module_timeline.h"

#include "music/music.h"
#include "music/music_settings.h"
#include "probe_recording.h"

bool RenderModuleTimeline(const std::string& module, ModuleTimeline* timeline) {
  MusicSettings settings;
  settings.output = MusicOutputChoice::Stepped;
  SetMusicSettings(settings);
  MusicOpenStep failed{};
  const uint32_t music = MusicOpenOrFail(module.c_str(), &failed);
  if (music == 0) return false;
  MusicPlay(music);
  constexpr uint32_t Piece = 32;
  static int16_t block[Piece * 2];
  bool sounded = false;
  // Gives up after 30 minutes of music if the module has not ended.
  for (uint64_t frame = 0; frame < 30 * 60 * SoundRate; frame += Piece) {
    StepSoundOutput(block, Piece);
    for (uint32_t i = 0; i < Piece && !sounded; ++i) {
      if (block[2 * i] != 0 || block[2 * i + 1] != 0) {
        timeline->leadIn = frame + i;
        sounded = true;
      }
    }
    // The position after a piece is the row at its end: the row began within it.
    timeline->rowStarts.emplace(MusicPosition(music), frame + Piece / 2);
    if (MusicProgressSoFar(music).ended) break;
  }
  MusicStop(music);
  // A silent module fails with leadIn untouched, though rowStarts has been filled.
  return sounded;
}
