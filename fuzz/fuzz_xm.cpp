// A module through the music layer's loader, with the settings the show plays it
// with, and released again: no sound output is opened.
#include <cstdint>

#include "music/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MusicIsPlayable(data, size);
  return 0;
}
