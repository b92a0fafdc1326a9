#pragma once
// The command line of vesper-capture.
#include <cstdint>
#include <string>

struct CaptureArguments {
  std::string output = "vesper.mp4";
  bool outputGiven = false;
  bool video = true;  // false with --no-video
  uint32_t framesPerSecond = 60;
  double maxSeconds = 0;  // 0: the whole show
  std::string logPath;    // --log: one CSV line per presented frame
  std::string wavPath;    // --wav: the sound as heard
  std::string dumpFolder;  // --dump-frames: the raw frame buffers of frames dumpFirst to dumpLast
  uint64_t dumpFirst = 0, dumpLast = 0;
  std::string datafile;  // --datafile: played where it lies; empty: the usual choice
  int fromOrder = -1;  // --from: the first frame of this order starts the capture; -1 the start
  int toOrder = -1;    // --to: the capture ends before the first frame of this order; -1 the end
};

constexpr uint32_t MaxFramesPerSecond = 240;

// Parses argv; on a usage error prints one line and the usage on standard error
// and exits with status 1; --help prints the manual and exits 0.
CaptureArguments ParseCaptureArguments(int argc, char** argv);
