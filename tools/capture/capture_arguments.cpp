/*
 * Turns the command line into a CaptureArguments, or ends the program. One loop takes the options
 * in the order given, with ValueOf fetching each option's value and moving the shared index past
 * it; numbers and ranges are checked as they are read. Rules that join several options wait until
 * the loop is over, so the order of options does not matter to them. Bad input goes through
 * UsageError, which does not return, so the code after a check can rely on it having passed.
 */
#include "capture_arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/show_frames.h"
#include "app/show_start.h"
#include "app/show_table.h"

namespace {

const char* const Usage =
    "usage: vesper-capture [-o OUT.mp4] [--fps N] [--max-seconds S] [--from ORDER] [--to ORDER]\n"
    "                      [--datafile FILE]\n"
    "                      [--log FILE.csv] [--dump-frames A-B DIR] [--wav FILE.wav] [--no-video]\n";

// A printf format, not plain text: its placeholders are filled in order by the call under --help.
// Adding, removing or moving one means changing that argument list too, and a literal percent sign
// must be doubled.
const char* const Manual =
    "Plays the show of \"Vesper.dat\" in the current folder (or of the installed datafile\n"
    "when the folder holds none, its temporary files then in a private folder) without a\n"
    "display, in virtual time (every frame is captured however slowly it renders), and\n"
    "encodes it to OUT:\n"
    "H.264 + AAC at 1280 x 960, the 4:3 shape of the 320 x 200 picture. Beside it goes\n"
    "OUT-contact-sheet.png: one labelled frame of the intro and of each of the %d scenes.\n"
    "\n"
    "  -o OUT              output file ending in .mp4, .mkv or .mov (default vesper.mp4)\n"
    "  --fps N             video frames a second, 1 to 240 (default 60); the show presents\n"
    "                      one frame per video frame\n"
    "  --max-seconds S     stop after S seconds of the show (default: the whole show)\n"
    "  --from ORDER        start at the first frame of pattern order ORDER (0 to %u): what\n"
    "                      comes before runs in virtual time, unseen and unheard, and every\n"
    "                      frame from there is the whole show's; frame numbers, times and\n"
    "                      --max-seconds count from there\n"
    "  --datafile FILE     capture the show of FILE, where it lies, instead of the\n"
    "                      folder's \"Vesper.dat\" (temporary files go to a private folder)\n"
    "  --to ORDER          end before the first frame of pattern order ORDER (1 to %u,\n"
    "                      after --from's)\n"
    "  --log FILE.csv      one line per presented frame, from the first loading frame on:\n"
    "                      frame,time_ms,order,row,scene,crc32,random\n"
    "                      frame counts from 0; time_ms is the virtual time of presenting;\n"
    "                      order and row as the frame loop read them (empty outside the\n"
    "                      scenes); scene %d is loading and intro, 1 to %d the scenes, %d the\n"
    "                      closing black frame; crc32 of the 256000 bytes of the frame buffer\n"
    "                      in lower-case hex; random: the shaking offsets drawn for the frame\n"
    "  --dump-frames A-B DIR\n"
    "                      writes presented frames A to B as DIR/frame_NNNNNN.raw (the\n"
    "                      256000 bytes of the frame buffer: blue, green, red, unused)\n"
    "  --wav FILE.wav      the sound as heard (stereo, 16-bit, 44100 Hz)\n"
    "  --no-video          with --log, --dump-frames or --wav: encode nothing, only run\n"
    "                      the show in virtual time\n"
    "  --help              print this and end\n"
    "  --version           print the version and end\n"
    "\n"
    "Progress shows on one line on a terminal (share of the show done, speed as a multiple\n"
    "of real time, time left) and as a line every 10 seconds of show otherwise. Ctrl-C\n"
    "stops early and keeps what was captured. A module that ends before the show reaches\n"
    "order %u would leave the last scene waiting for Escape: the capture then stops, keeps\n"
    "what it has and names the order and row where the music ended.\n"
    "\n"
    "Exit status: 0 done; 1 bad input (a usage error, no \"Vesper.dat\", a show that ends\n"
    "before its first frame, music that ends before the show); 2 a file step failed (the\n"
    "video, the log, a frame or sound file, or the show's own file steps).\n";

// Prints the value in quotes after the message, or leaves out both value and quotes when it is
// null. Messages that take a value are therefore worded to run on into it, as in: --fps takes a
// whole number from 1 to 240, not "0".
[[noreturn]] void UsageError(const char* what, const char* value) {
  std::fprintf(stderr, "vesper-capture: %s%s%s%s\n%s", what, value != nullptr ? " \"" : "",
               value != nullptr ? value : "", value != nullptr ? "\"" : "", Usage);
  std::exit(1);
}

// Steps *i onto the value, so the caller's loop goes on behind it. The next argument is taken
// whatever it looks like: "--log --wav" makes "--wav" the log's name.
const char* ValueOf(int argc, char** argv, int* i) {
  if (*i + 1 >= argc) UsageError("missing value after", argv[*i]);
  return argv[++*i];
}

// Both bounds are inclusive, and a value outside them ends the program instead of being moved into
// range.
int ParseOrder(const char* option, const char* value, long lowest, long highest) {
  char* end = nullptr;
  errno = 0;
  const long order = std::strtol(value, &end, 10);
  // Four ways to fail: no digits at all (end has not moved), something left over ("12x" stops at
  // the x), a number too big for long (errno), or one out of bounds. errno has to be cleared
  // before strtol, which leaves it alone on success.
  if (end == value || *end != '\0' || errno != 0 || order < lowest || order > highest) {
    char what[96];
    std::snprintf(what, sizeof what, "%s takes a pattern order from %ld to %ld, not", option, lowest, highest);
    UsageError(what, value);
  }
  return static_cast<int>(order);
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  // The length test must come first, or the subtraction would wrap around for a text shorter than
  // the suffix. It asks for strictly more, so a bare ".mp4" with no name before it does not count.
  return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// A frame number: decimal digits only, at most 12 of them.
bool ParseFrameNumber(const char* text, const char* end, uint64_t* number) {
  // Twelve digits stay far below the limit of uint64_t, so the sum below cannot overflow. An empty
  // number, as on one side of "-5" or "5-", is refused here too.
  if (text == end || end - text > 12) return false;
  uint64_t value = 0;
  for (const char* c = text; c != end; ++c) {
    if (*c < '0' || *c > '9') return false;
    // Each digit shifts the earlier ones up: "47" gives 4, then 4 * 10 + 7 = 47.
    value = value * 10 + static_cast<uint64_t>(*c - '0');
  }
  *number = value;
  return true;
}

void ParseFrameRange(const char* range, CaptureArguments* args) {
  // Splits at the first dash. A further one lands in the second number and is refused there as no
  // digit, so "3-5-7" fails.
  const char* dash = std::strchr(range, '-');
  // The null test must stay in front, since the number parsers use dash. Equal ends are allowed:
  // "7-7" is the single frame 7.
  if (dash == nullptr || !ParseFrameNumber(range, dash, &args->dumpFirst) ||
      !ParseFrameNumber(dash + 1, range + std::strlen(range), &args->dumpLast) || args->dumpFirst > args->dumpLast) {
    UsageError("--dump-frames takes a range of frame numbers A-B with A at most B, not", range);
  }
}

}  // namespace

CaptureArguments ParseCaptureArguments(int argc, char** argv) {
  CaptureArguments args;
  // An option given twice keeps its last value. --help acts when the loop reaches it, so a bad
  // argument before it ends in the usage error instead.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      std::fputs(Usage, stdout);
      // The braces give each value exactly the unsigned type that %u expects, and refuse to
      // compile if a conversion could lose something.
      std::printf(Manual, SceneCount, unsigned{LastStartOrder()}, unsigned{ShowEndOrder()}, SceneLoadingOrIntro, SceneCount,
                  SceneClosingFrame, unsigned{ShowEndOrder()});
      std::exit(0);
    } else if (std::strcmp(argument, "-o") == 0) {
      args.output = ValueOf(argc, argv, &i);
      // The output has a default name, so the name alone cannot tell whether -o was given; the
      // --no-video check needs to know.
      args.outputGiven = true;
    } else if (std::strcmp(argument, "--fps") == 0) {
      const char* value = ValueOf(argc, argv, &i);
      char* end = nullptr;
      errno = 0;
      const long fps = std::strtol(value, &end, 10);
      // The range test comes before the cast to uint32_t, so no negative or oversized value
      // reaches it. The message spells out 240 and has to follow MaxFramesPerSecond if that
      // changes.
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
    } else if (std::strcmp(argument, "--from") == 0) {
      args.fromOrder = ParseOrder("--from", ValueOf(argc, argv, &i), 0, long{LastStartOrder()});
    } else if (std::strcmp(argument, "--to") == 0) {
      // The top is one past the last starting order, because --to names the order before which the
      // capture ends.
      args.toOrder = ParseOrder("--to", ValueOf(argc, argv, &i), 1, long{LastStartOrder()} + 1);
    } else if (std::strcmp(argument, "--datafile") == 0) {
      args.datafile = ValueOf(argc, argv, &i);
      // An empty name has to be refused: in CaptureArguments an empty string means that the option
      // was not given. The log, sound and dump paths follow the same rule.
      if (args.datafile.empty()) UsageError("--datafile needs a file name", nullptr);
    } else if (std::strcmp(argument, "--log") == 0) {
      args.logPath = ValueOf(argc, argv, &i);
      if (args.logPath.empty()) UsageError("--log needs a file name", nullptr);
    } else if (std::strcmp(argument, "--wav") == 0) {
      args.wavPath = ValueOf(argc, argv, &i);
      if (args.wavPath.empty()) UsageError("--wav needs a file name", nullptr);
    } else if (std::strcmp(argument, "--dump-frames") == 0) {
      // Two values follow this option, so ValueOf is called twice; the range must be read first,
      // as it stands first.
      ParseFrameRange(ValueOf(argc, argv, &i), &args);
      args.dumpFolder = ValueOf(argc, argv, &i);
      if (args.dumpFolder.empty()) UsageError("--dump-frames needs a folder after the range", nullptr);
    } else if (std::strcmp(argument, "--no-video") == 0) {
      args.video = false;
    } else {
      UsageError("unknown argument", argument);
    }
  }
  // Without --to, toOrder is -1 and the check is skipped. Without --from, fromOrder is -1, below
  // any order --to accepts, so the check passes. "--from 5 --to 5" is refused, "--from 5 --to 6"
  // captures order 5.
  if (args.toOrder >= 0 && args.toOrder <= args.fromOrder) {
    UsageError("--to must name an order after --from's; the capture would hold nothing", nullptr);
  }
  // Without video, at least one other output must be asked for, and -o would contradict the
  // option. The default output name is simply ignored in this case.
  if (!args.video) {
    if (args.logPath.empty() && args.wavPath.empty() && args.dumpFolder.empty()) {
      UsageError("--no-video goes with --log, --dump-frames or --wav; alone it would capture nothing", nullptr);
    }
    if (args.outputGiven) UsageError("--no-video writes no video file; leave out -o", nullptr);
  } else if (!EndsWith(args.output, ".mp4") && !EndsWith(args.output, ".mkv") && !EndsWith(args.output, ".mov")) {
    UsageError("the output name must end in .mp4, .mkv or .mov:", args.output.c_str());
  }
  return args;
}
