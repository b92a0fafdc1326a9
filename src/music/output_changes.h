#pragma once
// How often the sound output went away and how often a server took the music back.
#include <cstdint>

struct MusicOutputChanges {
  uint32_t lost, cameBack;
};
