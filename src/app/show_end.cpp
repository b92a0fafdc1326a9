#include "app/show_end.h"

#include "base/frame_buffer.h"
#include "app/program_handles.h"
#include "app/show_frames.h"
#include "app/show_table.h"
#include "base/timing.h"
#include "display/display.h"
#include "base/program_end.h"
#include "music/music.h"

void EndShowAtOnce() { EndProgram(0); }

void FinishShow() {
  FillFrame(0);
  PresentShowFrame(ShowStage::Closing);
  // The end order was read ahead of the sound, by the picture lead: while the last order
  // still sounds, the music stops once it is heard at the end (at most 100 ms on), so that
  // the last notes are not cut off.
  MusicSetPositionLead(0);
  for (int waited = 0; waited < 100 && (MusicPosition(MainMusic) & 0xFFFF) == LastShowOrder(); ++waited) Delay(1);
  MusicStop(MainMusic);
  Delay(1000);
  EndProgram(0);
}
