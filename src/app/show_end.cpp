#include "app/show_end.h"

#include "base/frame_buffer.h"
#include "app/program_handles.h"
#include "app/show_frames.h"
#include "base/timing.h"
#include "display/display.h"
#include "base/program_end.h"
#include "music/music.h"

void EndShowAtOnce() { EndProgram(0); }

void FinishShow() {
  FillFrame(0);
  PresentShowFrame(ShowStage::Closing);
  MusicStop(MainMusic);
  Delay(1000);
  EndProgram(0);
}
