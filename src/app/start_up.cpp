#include "app/start_up.h"

#include <cstdio>
#include <cstring>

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
#include "base/run_files.h"
#include "base/version.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "music/music.h"

namespace {
const char* const Manual =
    "usage: vesper [--window] [--help] [--version]\n"
    "Plays the show: 2D effects and 3D scenes in step with the music, all read from\n"
    "\"Vesper.dat\" in the working folder, or from the installed datafile when the\n"
    "working folder holds none. Escape ends it.\n"
    "  --window   play in a resizable window instead of full screen\n"
    "  --help     print this and end\n"
    "  --version  print the version and end\n"
    "Other arguments are ignored. The show writes \"temp.*\" files while it loads and\n"
    "deletes them again: in the working folder when it plays the \"Vesper.dat\" there,\n"
    "otherwise in a private folder under $XDG_RUNTIME_DIR or the temporary folder,\n"
    "removed at every end. Exit status 0 on every orderly end, 2 when a file step fails.\n";

bool HasArgument(int argc, const char* const* argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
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
  AnswerVersion(argc, argv);
  if (HasArgument(argc, argv, "--window")) {
    DisplaySettings settings = CurrentDisplaySettings();
    settings.windowed = true;
    SetDisplaySettings(settings);
  }
  OpenDisplay(320, 200, &MainWindow);
  FillFrame(0);
  const char* datafile = ChooseDatafile(nullptr);
  UnpackDatafile(datafile, TempFilePath("temp.dat"), MainWindow);
  Archive* archive = ArchiveOpen(TempFilePath("temp.dat"));
  const char* music = TempFilePath("temp.xm");
  ExtractAsset("music/Vesper.xm", music);
  MainMusic = MusicOpen(music, MainWindow);
  DeleteTempFile(music);

  LoadShowAssets(archive);
  PlayIntro();
  RunTimeline();
  FinishShow();
}
