#include "app/show_end.h"

#include "app/frame_buffer.h"
#include "app/program_handles.h"
#include "app/timing.h"
#include "display/display.h"
#include "display/program_end.h"
#include "music/music.h"

void EndShowAtOnce() { EndProgram(0); }

void FinishShow() {
  FillFrame(0);
  PresentFrame(FrameBuffer, MainWindow);
  MusicStop(MainMusic);
  Delay(1000);
  EndProgram(0);
}
