#include "app/start_up.h"

#include "base/file_io.h"
#include "base/frame_buffer.h"
#include "fx/lookup_tables.h"
#include "app/program_handles.h"
#include "app/stand_in_show.h"
#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "archive/hidden_part.h"
#include "display/display.h"
#include "display/message_box.h"
#include "music/music.h"

void RunShow() {
  // Messages from every layer go to a real message box from here on.
  UseMessageBoxes();
  // The hidden word ends the program here, before anything is shown or read.
  CheckHiddenPart();
  OpenDisplay(320, 200, &MainWindow);
  FillFrame(0);
  UnpackDatafile("Vesper.dat", "temp.dat", MainWindow);
  Archive* archive = ArchiveOpen("temp.dat");
  ArchiveExtract("music/Vesper.xm", "temp.xm");
  MainMusic = MusicOpen("temp.xm", MainWindow);
  DeleteTempFile("temp.xm");

  ComputeLookupTables();
  ArchiveClose(archive);
  DeleteTempFile("temp.dat");
  FillFrame(0);
  PresentFrame(FrameBuffer, MainWindow);

  PlayStandInShow();
}
