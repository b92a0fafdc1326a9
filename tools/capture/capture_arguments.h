#pragma once
// The command line of vesper-capture.
#include <cstdint>
#include <string>

struct CaptureArguments {
  std::string output = "vesper.mp4";
  uint32_t framesPerSecond = 60;
  double maxSeconds = 0;  // 0: the whole show
};

constexpr uint32_t MaxFramesPerSecond = 240;

// Parses argv; on a usage error prints one line and the usage on standard error
// and exits with status 2; --help prints the usage and exits 0.
CaptureArguments ParseCaptureArguments(int argc, char** argv);
