#include "capture_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const Usage =
    "usage: vesper-capture [-o OUT.mp4] [--fps N] [--max-seconds S]\n"
    "  Plays the show of \"Vesper.dat\" in the current folder without a display, in\n"
    "  virtual time, and encodes it to OUT (H.264 + AAC; default vesper.mp4).\n"
    "  -o OUT            output file ending in .mp4, .mkv or .mov\n"
    "  --fps N           video frames a second, 1 to 240 (default 60)\n"
    "  --max-seconds S   stop after S seconds of the show (default: the whole show)\n";

[[noreturn]] void UsageError(const char* what, const char* value) {
  std::fprintf(stderr, "vesper-capture: %s%s%s%s\n%s", what, value != nullptr ? " \"" : "",
               value != nullptr ? value : "", value != nullptr ? "\"" : "", Usage);
  std::exit(2);
}

const char* ValueOf(int argc, char** argv, int* i) {
  if (*i + 1 >= argc) UsageError("missing value after", argv[*i]);
  return argv[++*i];
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

CaptureArguments ParseCaptureArguments(int argc, char** argv) {
  CaptureArguments args;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      std::fputs(Usage, stdout);
      std::exit(0);
    } else if (std::strcmp(argument, "-o") == 0) {
      args.output = ValueOf(argc, argv, &i);
    } else if (std::strcmp(argument, "--fps") == 0) {
      const char* value = ValueOf(argc, argv, &i);
      char* end = nullptr;
      errno = 0;
      const long fps = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || errno != 0 || fps < 1 || fps > long{MaxFramesPerSecond}) {
        UsageError("--fps takes a whole number from 1 to 240, not", value);
      }
      args.framesPerSecond = static_cast<uint32_t>(fps);
    } else if (std::strcmp(argument, "--max-seconds") == 0) {
      const char* value = ValueOf(argc, argv, &i);
      char* end = nullptr;
      errno = 0;
      const double seconds = std::strtod(value, &end);
      // A day of show is far beyond any module; the bound keeps the sample count exact.
      if (end == value || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) {
        UsageError("--max-seconds takes a number of seconds above 0 (at most 86400), not", value);
      }
      args.maxSeconds = seconds;
    } else {
      UsageError("unknown argument", argument);
    }
  }
  if (!EndsWith(args.output, ".mp4") && !EndsWith(args.output, ".mkv") && !EndsWith(args.output, ".mov")) {
    UsageError("the output name must end in .mp4, .mkv or .mov:", args.output.c_str());
  }
  return args;
}
