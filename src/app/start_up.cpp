#include "app/start_up.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/live_log.h"
#include "app/live_timing.h"
#include "app/program_handles.h"
#include "app/show_end.h"
#include "app/show_loading.h"
#include "app/show_start.h"
#include "app/show_table.h"
#include "app/timeline.h"
#include "music/virtual_time.h"
#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "archive/hidden_part.h"
#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "base/thread_priority.h"
#include "app/run_files.h"
#include "base/version.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "music/music.h"

namespace {
const char* const Manual =
    "usage: vesper [--window] [--from ORDER] [--datafile FILE] [--log FILE.csv] [--help]\n"
    "              [--version]\n"
    "Plays the show: 2D effects and 3D scenes in step with the music, all read from\n"
    "\"Vesper.dat\" in the working folder, or from the installed datafile when the\n"
    "working folder holds none. Escape ends it.\n"
    "  --window         play in a resizable window instead of full screen\n"
    "  --from ORDER     start at the first frame of pattern order ORDER (0 to %u), with\n"
    "                   the music there and every scene's state as the whole show has\n"
    "                   it; what comes before runs unseen and unheard, in well under a\n"
    "                   second\n"
    "  --datafile FILE  play FILE instead, where it lies, without copying it\n"
    "  --log FILE.csv   write a line for every frame presented: frame,time_ms,order,row,\n"
    "                   scene,crc32,random as vesper-capture --log does, then presented_ms\n"
    "                   (ms since the start, monotonic clock) and heard_ms (ms into the\n"
    "                   music leaving the sound device then; empty before the music); at\n"
    "                   the end, standard error says how often the sound device ran dry\n"
    "  --help           print this and end\n"
    "  --version        print the version and end\n"
    "Other arguments are ignored. The show writes \"temp.*\" files while it loads and\n"
    "deletes them again: in the working folder when it plays the \"Vesper.dat\" there,\n"
    "otherwise in a private folder under $XDG_RUNTIME_DIR or the temporary folder,\n"
    "removed at every end. Exit status 0 on every orderly end, 1 on a bad --from, a\n"
    "--datafile or --log without a name or music that ends before the order started\n"
    "at, 2 when a file step fails (a datafile that cannot be read or a log that cannot\n"
    "be created among them).\n";

bool HasArgument(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

// --from ORDER: the order, or -1 without the option. A bad one ends with status 1.
int StartOrderArgument(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || std::strcmp(argv[i], "--from") != 0) continue;
    const char* value = i + 1 < argc && argv[i + 1] != nullptr ? argv[i + 1] : "";
    char* end = nullptr;
    const long order = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || order < 0 || order > LastStartOrder()) {
      std::fprintf(stderr, "vesper: --from takes a pattern order from 0 to %u, not \"%s\"\n", LastStartOrder(), value);
      EndProgram(1);
    }
    return static_cast<int>(order);
  }
  return -1;
}

// --datafile FILE: the datafile the user named, or null without the option. A missing
// name ends with status 1; a file that cannot be read fails where the show opens it.
const char* DatafileArgument(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || std::strcmp(argv[i], "--datafile") != 0) continue;
    if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
      std::fprintf(stderr, "vesper: --datafile needs the name of a datafile\n");
      EndProgram(1);
    }
    return argv[i + 1];
  }
  return nullptr;
}

// Arrived at the order: from virtual time to the real clock and the sound card.
void PlayOnInRealTime() {
  StopVirtualTime();
  MusicMoveToDefaultOutput(MainMusic, MainWindow);
}

// The argument after option; null when option is missing or last.
const char* ArgumentAfter(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], option) == 0) return argv[i + 1];
  }
  return nullptr;
}
}  // namespace

void RunShow(int argc, const char* const* argv) {
  // Messages from every layer go to a real message box from here on.
  UseMessageBoxes();
  // The hidden word ends the program here, before anything is shown or read.
  CheckHiddenPart();
  if (HasArgument(argc, argv, "--help")) {
    std::printf(Manual, unsigned{LastStartOrder()});
    EndProgram(0);
  }
  AnswerVersion(argc, argv);
  if (HasArgument(argc, argv, "--log")) {
    const char* path = ArgumentAfter(argc, argv, "--log");
    if (path == nullptr || path[0] == '\0') {
      std::fputs("vesper: --log needs the name of the file to write, e.g. --log frames.csv\n", stderr);
      EndProgram(1);
    }
    StartLiveLog(path);
  }
  if (HasArgument(argc, argv, "--window")) {
    DisplaySettings settings = CurrentDisplaySettings();
    settings.windowed = true;
    SetDisplaySettings(settings);
  }
  // Skipping ahead runs in virtual time, so that every frame before the order is the
  // whole run's, however fast it goes; the music starts on virtual time's output. (A
  // capture, already in virtual time, starts the skip itself and stays there.)
  const int startOrder = StartOrderArgument(argc, argv);
  if (startOrder >= 0 && !SkippingShow()) {
    StartVirtualTime(VirtualTimeSettings{});
    StartShowAtOrder(static_cast<uint16_t>(startOrder), PlayOnInRealTime);
  }
  if (CurrentDisplaySettings().backend == DisplayBackend::Screen) {
    // The presenting thread wakes for every refresh tick and every paced frame's budget, and
    // a software GL driver draws the present on threads it starts as the display opens,
    // which inherit the priority: all of them ask to run ahead of other programs' work
    // where the system allows, so that a busy machine does not make frames late.
    RaiseThreadNice(-10);
  }
  OpenDisplay(320, 200, &MainWindow);
  // Only a real screen is paced by its refresh rate; the others present in virtual or test time.
  const int refreshHz = ScreenRefreshToPace();
  if (refreshHz > 0) {
    StartRefreshTicks(refreshHz);
  } else {
    StopRefreshTicks();
  }
  FillFrame(0);
  const char* datafile = ChooseDatafile(DatafileArgument(argc, argv));
  UnpackDatafile(datafile, TempFilePath("temp.dat"), MainWindow);
  Archive* archive = ArchiveOpen(TempFilePath("temp.dat"));
  const char* music = TempFilePath("temp.xm");
  ExtractAsset(MusicEntry().name, music);
  MainMusic = MusicOpen(music, MainWindow);
  DeleteTempFile(music);
  if (SkippingShow()) MusicSetQuiet(MainMusic, true);

  LoadShowAssets(archive);
  PlayIntro();
  RunTimeline();
  FinishShow();
}
