/*
 * Sets up the process-wide display, message, clock and present-hook state for a run on virtual
 * time, and afterwards clears what the run left behind. The two functions work as a pair around
 * RunShow.
 */
#include "app/virtual_show.h"

#include "app/live_timing.h"
#include "app/program_handles.h"
#include "app/show_assets.h"
#include "app/show_frames.h"
#include "app/show_random.h"
#include "app/show_start.h"
#include "archive/archive_reader.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "display/message_box.h"
#include "display/window_messages.h"
#include "music/music.h"

void PrepareVirtualShow(const VirtualTimeSettings& settings) {
  DisplaySettings display;
  display.backend = DisplayBackend::Headless;
  display.depth = 32;
  SetDisplaySettings(display);
  SetMessageBoxOutput(MessageBoxOutput::StandardError);
  // A flip waits for the next video frame start, and the next lock for that flip.
  VirtualTimeSettings timed = settings;
  // Set on a copy, so the caller's settings stay as they were.
  timed.flipped = ShowQueuedFlip;
  StartVirtualTime(timed);
  QueueHeadlessFlips(true);
  SetPresentHooks(WaitForVirtualFlip, QueueVirtualFlip);
  // A quit left over from an earlier run would end this one at its first check after a present.
  QuitRequested = 0;
}

void ForgetVirtualShow() {
  MusicStop(MainMusic);
  StopVirtualTime();
  SetPresentHooks(nullptr, nullptr);
  QueueHeadlessFlips(false);
  ReleaseShowAssets();
  ResetShowFrames();
  ResetPictureLead();
  MusicSetPositionLead(0);
  ResetShowRandom();
  ForgetShowStart();
  // RunShow opens its archive anew, and a record left here would be searched before it.
  ArchiveForgetAll();
}
