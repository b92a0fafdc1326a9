#pragma once
// Which output the music plays on, and steps made to fail for tests. Set before MusicOpen.
#include <cstdint>

enum class MusicOutputChoice {
  Default,  // PulseAudio, else the sound card through SDL
  Stepped,  // pulled only by StepSoundOutput: virtual time and tests
};

struct MusicSettings {
  MusicOutputChoice output = MusicOutputChoice::Default;
  // Stepped: the frames pulled this many frames ago are the ones heard now.
  uint32_t steppedLatency = 0;
};
void SetMusicSettings(const MusicSettings& settings);

// Steps of opening and playing the music that fail whatever happens.
struct MusicFaults {
  bool openDefault = false, openSilent = false, start = false, load = false, play = false;
};
void SetMusicFaults(const MusicFaults& faults);
