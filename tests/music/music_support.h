#pragma once
// Shared by the music tests: the stepped output, a module on disk, and the song's
// position at a given frame worked out from its layout.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/program_end.h"
#include "music/music.h"
#include "music/music_settings.h"
#include "music/tiny_xm.h"
#include "support/scratch_dir.h"

namespace musictest {

// Starts from closed music, whatever an earlier case of the process left.
inline void UseSteppedOutput(uint32_t latency) {
  ResetMusic();
  MusicSettings settings;
  settings.output = MusicOutputChoice::Stepped;
  settings.steppedLatency = latency;
  SetMusicSettings(settings);
}

inline void WriteThreeOrderSong(const char* name) {
  testsupport::WriteFileBytes(name, tinyxm::Build(tinyxm::ThreeOrderSong()));
}

// Order and row of the three-order song (64, 32 and 64 rows) at a frame of the music;
// after the end, the last row stays.
inline uint32_t SongPositionAt(uint64_t frame) {
  uint64_t row = frame / tinyxm::FramesPerRow;
  if (row > 159) row = 159;
  if (row < 64) return static_cast<uint32_t>(row << 16);
  if (row < 96) return static_cast<uint32_t>(((row - 64) << 16) | 1);
  return static_cast<uint32_t>(((row - 96) << 16) | 2);
}

constexpr uint64_t SongFrames = 160ull * tinyxm::FramesPerRow;
// 6 ms of audio.
constexpr uint64_t Tolerance = 44100 * 6 / 1000;

// In a death test's child: the output the music was left on, then the end as the program
// would end, so that a failure is seen to stop at its own step.
[[noreturn]] inline void PrintOutputAndEnd(int status) {
  std::fprintf(stderr, "output: %s\n", MusicOutputName());
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace musictest
