#include "app/start_up.h"

#include <cstdio>
#include <cstring>

#include "app/live_log.h"
#include "app/program_handles.h"
#include "app/show_end.h"
#include "app/show_loading.h"
#include "app/timeline.h"
#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "archive/hidden_part.h"
#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "base/program_end.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "music/music.h"

namespace {
const char* const Manual =
    "usage: vesper [--window] [--log FILE.csv] [--help]\n"
    "Plays the show: 2D effects and 3D scenes in step with the music, all read from\n"
    "\"Vesper.dat\" in the working folder. Escape ends it.\n"
    "  --window        play in a resizable window instead of full screen\n"
    "  --log FILE.csv  write a line for every frame presented: frame,time_ms,order,row,\n"
    "                  scene,crc32,random as vesper-capture --log does, then presented_ms\n"
    "                  (ms since the start, monotonic clock) and heard_ms (ms into the\n"
    "                  music leaving the sound device then; empty before the music);\n"
    "                  at the end, standard error says how often the sound device ran dry\n"
    "  --help          print this and end\n"
    "Other arguments are ignored. The show writes \"temp.*\" files in the working folder\n"
    "while it loads and deletes them again. Exit status 0 on every orderly end, 1 when\n"
    "--log has no file name, 2 when a file step fails (the log cannot be created, for one).\n";

bool HasArgument(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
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
    std::fputs(Manual, stdout);
    EndProgram(0);
  }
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
  OpenDisplay(320, 200, &MainWindow);
  FillFrame(0);
  UnpackDatafile("Vesper.dat", "temp.dat", MainWindow);
  Archive* archive = ArchiveOpen("temp.dat");
  ExtractAsset("music/Vesper.xm", "temp.xm");
  MainMusic = MusicOpen("temp.xm", MainWindow);
  DeleteTempFile("temp.xm");

  LoadShowAssets(archive);
  PlayIntro();
  RunTimeline();
  FinishShow();
}
