// vesper-live-probe: measures the live show from outside, as a viewer sees and hears it.
//   record DIR SOURCE [SECONDS] [--unscaled]   record a PulseAudio source and the largest window
//   flash-click SECONDS             flash a window and click at the same instant (calibration)
//   analyse RUN CALIBRATION LOG WAV MODULE [LOG_START_MS] [--summary FILE]
//                                   print gaps, A/V offsets and frame intervals
//   log-start MESSAGES              the log's clock start from the show's standard error
//   calibrate DIR                   the probe's offset from a flash-and-click recording
//   scenes LIVE.csv CAPTURE.csv     the scenes live against the capture
//   show-orders                     the show's scene count and last orders, for scripts
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_log_columns.h"
#include "app/show_table.h"
#include "base/version.h"
#include "calibration.h"
#include "flash_click.h"
#include "probe_analysis.h"
#include "probe_record.h"
#include "frame_log_reading.h"
#include "scene_comparison.h"

namespace {
// Printed to stdout by --help through fputs, so it is plain text and not a printf format. The
// argument counts and exit statuses it promises are the ones main tests and returns below, so a
// change to either belongs in both places.
const char* const Manual =
    "usage:\n"
    "  vesper-live-probe record DIR SOURCE [SECONDS] [--unscaled]\n"
    "  vesper-live-probe flash-click SECONDS\n"
    "  vesper-live-probe calibrate DIR\n"
    "  vesper-live-probe analyse RUN CALIBRATION LOG.csv CAPTURE.wav MODULE.xm [LOG_START_MS]\n"
    "                            [--summary FILE]\n"
    "  vesper-live-probe log-start MESSAGES\n"
    "  vesper-live-probe scenes LIVE.csv CAPTURE.csv\n"
    "  vesper-live-probe show-orders\n"
    "\n"
    "Measures the live show from outside, with one monotonic clock, on the X display of\n"
    "DISPLAY and the PulseAudio server of PULSE_SERVER (./vesper.sh live-check runs it).\n"
    "record    writes to DIR the sound of the PulseAudio SOURCE (the monitor of the sink the\n"
    "          show plays to), stamped when it was heard, and every change of the picture in\n"
    "          the largest window as the CRC-32 of the 320 x 200 frame read back from it, until\n"
    "          SIGINT or SIGTERM or SECONDS have passed. --unscaled: the picture is shown at\n"
    "          320 x 200 at the window's top left corner (a web page with ?scale=1), not\n"
    "          fitted to the window.\n"
    "flash-click  shows a window that turns white at the moment a click leaves the sound\n"
    "          device, twice a second: recorded by the probe, its offset is the probe's own.\n"
    "calibrate reads a recording of flash-click in DIR: every flash against its click gives\n"
    "          a reading; readings more than 3 ms (or three times their spread) from their\n"
    "          median are set aside. Prints OFFSET_MS SPREAD_MS KEPT TOTAL on one line (the mean\n"
    "          and standard deviation of the readings kept); exit status 1 when fewer than 10\n"
    "          were kept or the spread is over 3 ms.\n"
    "analyse   compares the recording in RUN with the capture's WAV of the same datafile\n"
    "          (gaps where the sound ran dry), measures every flash of the show against the\n"
    "          first sound of its row (the frame found in the show's --log by its CRC, the\n"
    "          row's time from MODULE, the probe's offset CALIBRATION taken off: a figure in ms,\n"
    "          or a folder read as calibrate does; \"-\" for none) and prints the frame\n"
    "          intervals of each scene. With\n"
    "          LOG_START_MS (the monotonic clock of the log's presented_ms 0, which the show\n"
    "          prints at its end) it also measures how long a presented frame takes to show\n"
    "          and how far the show's heard_ms is from what the recording heard then.\n"
    "          With VESPER_PROBE_DETAIL set it prints every flash it measured. --summary\n"
    "          FILE: the same figures for scripts, one \"name value\" a line (sound_heard,\n"
    "          sound_matches, sound_gaps, calibration_ms, flashes_measured, av_median_ms,\n"
    "          av_within_frame_percent, late_paced_frames and others).\n"
    "log-start reads the show's standard error in MESSAGES and prints the monotonic clock\n"
    "          (ms) of its log's presented_ms 0, which the show notes at its end; exit\n"
    "          status 1 when there is no such note.\n"
    "scenes    compares the show's --log with vesper-capture's --log of the same datafile:\n"
    "          each paced scene by frame number (frames a second of each, and the share of live\n"
    "          frames that show the capture's frame of the same number in the scene, or the one\n"
    "          before or after it), the other scenes by position (the share of live frames that\n"
    "          show one of the capture's pictures at the same order, row and scene).\n"
    "show-orders prints the show's table as the checks need it, one \"name value\" a line:\n"
    "          scene_count, last_order (the last order the show plays) and end_order (where\n"
    "          the show ends).\n"
    "\n"
    "Exit status: 0 done (analyse: the sound was heard and matches the capture); 1 bad\n"
    "input or a usage error (analyse: the sound was not heard or does not match;\n"
    "calibrate: the reading is not steady); 2 when a file, the display or the sound server\n"
    "fails.\n";

// Ends the process with status 1 and never returns, which lets Seconds and main call it where a
// value would otherwise be needed. It prints one line to standard error, so a script reading
// standard output gets nothing.
[[noreturn]] void Usage() {
  std::fputs("vesper-live-probe: wrong arguments; see vesper-live-probe --help\n", stderr);
  std::exit(1);
}

// Takes the text only when strtod uses all of it: "10" and "2.5" pass, "10s" stops at the s and an
// empty text gives end == text. The test is written !(seconds > 0) so that NaN is refused along
// with zero and negatives; the upper bound of one hour also refuses infinity.
double Seconds(const char* text) {
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(seconds > 0) || seconds > 3600) Usage();
  return seconds;
}
}  // namespace

// Each command is tried by its name together with its exact argument count, so a known command
// with a wrong count matches no branch and falls through to Usage at the end. The trailing options
// are taken off argc first, because those counts are made without them.
int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Manual, stdout);
    return 0;
  }
  AnswerVersion(argc, argv);
  if (argc < 2) Usage();
  const std::string command = argv[1];
  // The option counts only as the last argument of record. Taking it off keeps the count test
  // simple: record DIR SOURCE 10 --unscaled comes in with argc 6, goes on with 5, and argv[4] is
  // still the "10".
  const bool unscaled = command == "record" && std::strcmp(argv[argc - 1], "--unscaled") == 0;
  if (unscaled) --argc;
  if (command == "record" && (argc == 4 || argc == 5)) {
    ProbeRecordSettings settings;
    settings.unscaled = unscaled;
    settings.folder = argv[2];
    settings.source = argv[3];
    // Zero tells the recorder to run until a signal. Seconds refuses a typed 0, so an endless
    // recording is asked for only by leaving the argument out.
    settings.seconds = argc == 5 ? Seconds(argv[4]) : 0;
    return RecordScreenAndSound(settings);
  }
  if (command == "flash-click" && argc == 3) return FlashAndClick(Seconds(argv[2]));
  std::string summary;
  // The option and its file must be the last two arguments. The check of argc keeps argv[argc - 2]
  // past the command name, and removing both brings a full call with LOG_START_MS from argc 10
  // down to the 8 tested below.
  if (command == "analyse" && argc >= 4 && std::strcmp(argv[argc - 2], "--summary") == 0) {
    summary = argv[argc - 1];
    argc -= 2;
  }
  if (command == "analyse" && (argc == 7 || argc == 8)) {
    ProbeAnalysisSettings settings;
    settings.summary = summary;
    // The variable's presence is what counts: even set to an empty text it turns the detail on.
    settings.detail = std::getenv("VESPER_PROBE_DETAIL") != nullptr;
    settings.run = argv[2];
    // A dash stands for no calibration and becomes the empty text that the settings define as
    // none, so that an argument can be given up without moving the ones after it.
    settings.calibration = std::strcmp(argv[3], "-") == 0 ? "" : argv[3];
    settings.log = argv[4];
    settings.wav = argv[5];
    settings.module = argv[6];
    // With argc 7 the field keeps its default of -1, which the analysis takes as an unknown clock
    // start.
    if (argc == 8) settings.logStartMs = std::atof(argv[7]);
    return AnalyseLiveRun(settings);
  }
  // Status 2 means the recording could not be read and nothing goes to standard output. An
  // unsteady reading still prints its figures and returns 1, so a script has to look at the status
  // before using the offset.
  if (command == "calibrate" && argc == 3) {
    std::vector<double> readings;
    if (!MeasureCalibration(argv[2], &readings)) {
      std::fprintf(stderr, "vesper-live-probe: cannot read the probe's recording in \"%s\"\n", argv[2]);
      return 2;
    }
    const CalibrationReading reading = SummariseCalibration(readings);
    // The sign is printed for positive offsets too, for example "+3.2 0.8 57 60": a mean of 3.2 ms
    // with a spread of 0.8 ms, from 57 readings kept out of 60.
    std::printf("%+.1f %.1f %zu %zu\n", reading.offsetMs, reading.spreadMs, reading.kept, reading.total);
    return CalibrationSteady(reading) ? 0 : 1;
  }
  if (command == "log-start" && argc == 3) {
    std::FILE* file = std::fopen(argv[2], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "vesper-live-probe: cannot read the show's messages \"%s\"\n", argv[2]);
      return 2;
    }
    // The whole file is gathered before the search, since a note could otherwise be cut in two
    // where one 16 KB read ends and the next begins.
    std::string text;
    char buffer[1 << 14];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    double startMs = 0;
    if (!FindFrameLogClockNote(text, &startMs)) {
      std::fprintf(stderr, "vesper-live-probe: \"%s\" does not say where the frame log's clock starts\n", argv[2]);
      return 1;
    }
    // Three decimals of a millisecond keep the clock start to the microsecond. The figure stands
    // alone on its line, ready to be handed to analyse as LOG_START_MS.
    std::printf("%.3f\n", startMs);
    return 0;
  }
  if (command == "show-orders" && argc == 2) {
    std::printf("scene_count %d\nlast_order %d\nend_order %d\n", SceneCount, LastShowOrder(), ShowEndOrder());
    return 0;
  }
  if (command == "scenes" && argc == 4) {
    std::vector<LoggedFrame> live, capture;
    // The pairs hold pointers to the two vectors, so ReadFrameLog fills live and capture
    // themselves. The live log is read first, and the first one that fails is named and ends the
    // command before anything is compared.
    for (const auto& [path, frames] : {std::pair{argv[2], &live}, std::pair{argv[3], &capture}}) {
      if (!ReadFrameLog(path, frames)) {
        std::fprintf(stderr, "vesper-live-probe: cannot read the frame log \"%s\"\n", path);
        return 2;
      }
    }
    // Both comparisons get the same two logs, one for the paced scenes and one for the others. The
    // status is 0 however far the logs differ: the verdict is left to whoever reads the figures.
    PrintSceneComparison(ComparePacedScenes(live, capture), CompareUnpacedScenesByPosition(live, capture));
    return 0;
  }
  // Reached by an unknown command or a wrong number of arguments. Usage does not return, so main
  // needs no status here.
  Usage();
}
