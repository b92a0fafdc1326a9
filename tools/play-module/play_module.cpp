// vesper-play-module FILE [--virtual] [--scaler S]
// Plays a module through the show's music layer and prints order and row as they
// are heard, so that the sync can be checked by ear. With --virtual nothing is
// played: in virtual time it prints "SAMPLE ORDER ROW" at every change of order or
// row (SAMPLE counted at 44100 Hz from the start of the music), then "end SAMPLES".
// Exit status 0 when played, 1 for a file that is no module or a usage error, 2
// when the file cannot be read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "base/file_io.h"
#include "music/music.h"
#include "base/version.h"
#include "music/virtual_time.h"

namespace {
// Virtual time moves on by one position mark at a time.
constexpr uint64_t VirtualStep = 32;

const char* const Manual =
    "usage: vesper-play-module FILE [--virtual] [--scaler S]\n"
    "Plays a module (XM, MOD, S3M, IT, ...) once from the start through the show's own\n"
    "music layer, with the show's settings, and prints the order and row as they are\n"
    "heard (the output's latency taken into account), so that the sync can be checked\n"
    "by ear. Without a sound card it plays on a silent output in real time.\n"
    "\n"
    "  --virtual    play nothing: in virtual time, print \"SAMPLE ORDER ROW\" at every\n"
    "               change of order or row (SAMPLE counted at 44100 Hz from the start of\n"
    "               the music), then \"end SAMPLES\" with the song's length\n"
    "  --scaler S   the position scaler, 1 to 256: S steps of the row a row (default 1)\n"
    "  --help       print this and end\n"
    "  --version    print the version and end\n"
    "\n"
    "Refused: a file that libopenmpt does not read as a module, or larger than 64 MB.\n"
    "\n"
    "Exit status: 0 played to its end; 1 the file is no module we can play, or a usage\n"
    "error; 2 the file cannot be read.\n";

int Usage() {
  std::fprintf(stderr, "usage: vesper-play-module FILE [--virtual] [--scaler S] (--help for the manual)\n");
  return 1;
}

uint32_t Scaler = 1;

int PlayVirtually(const char* fileName) {
  StartVirtualTime(VirtualTimeSettings{});
  const uint32_t music = MusicOpen(fileName, nullptr);
  MusicSetPositionScaler(music, Scaler);
  MusicPlay(music);
  uint32_t shown = 0xFFFFFFFFu;
  for (;;) {
    const MusicProgress progress = MusicProgressSoFar(music);
    const uint32_t position = MusicPosition(music);
    if (progress.started && position != shown) {
      // The position after a step is that of its last frame; the change came within
      // the step, so the step's first frame is the one printed.
      const uint64_t sample = progress.heardFrames > VirtualStep ? progress.heardFrames - VirtualStep : 0;
      std::printf("%llu %u %u\n", static_cast<unsigned long long>(sample), position & 0xFFFFu, position >> 16);
      shown = position;
    }
    if (progress.ended) {
      std::printf("end %llu\n", static_cast<unsigned long long>(progress.lengthFrames));
      break;
    }
    AdvanceVirtualTime(VirtualStep);
  }
  MusicStop(music);
  StopVirtualTime();
  return 0;
}

int PlayAloud(const char* fileName) {
  const uint32_t music = MusicOpen(fileName, nullptr);
  MusicSetPositionScaler(music, Scaler);
  MusicPlay(music);
  uint32_t shown = 0xFFFFFFFFu;
  for (;;) {
    const MusicProgress progress = MusicProgressSoFar(music);
    const uint32_t position = MusicPosition(music);
    if (progress.started && position != shown) {
      std::printf("%8.3f s  order %3u  row %3u\n", static_cast<double>(progress.heardFrames) / 44100.0,
                  position & 0xFFFFu, position >> 16);
      std::fflush(stdout);
      shown = position;
    }
    if (progress.ended) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  MusicStop(music);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  AnswerVersion(argc, argv);
  const char* fileName = nullptr;
  bool virtualTime = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(Manual, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--virtual") == 0) {
      virtualTime = true;
    } else if (std::strcmp(argv[i], "--scaler") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || value < 1 || value > 256) {
        std::fprintf(stderr, "vesper-play-module: --scaler takes a whole number from 1 to 256, not \"%s\"\n", argv[i]);
        return 1;
      }
      Scaler = static_cast<uint32_t>(value);
    } else if (fileName == nullptr && argv[i][0] != '-') {
      fileName = argv[i];
    } else {
      return Usage();
    }
  }
  if (fileName == nullptr) return Usage();
  // Asked first, so that a file that is no module gets a clear line and status 1
  // instead of the show's message box, which ends with status 0.
  const std::vector<uint8_t> bytes = ReadWholeFileOrFail(fileName);
  if (!MusicIsPlayable(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "vesper-play-module: \"%s\" is no module we can play\n", fileName);
    return 1;
  }
  return virtualTime ? PlayVirtually(fileName) : PlayAloud(fileName);
}
