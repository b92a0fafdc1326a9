#include "app/virtual_show.h"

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
  StartVirtualTime(settings);
  // Each presented frame moves time on to the start of the next video frame.
  SetPresentHook(AdvanceVirtualTimeToNextVideoFrame);
  QuitRequested = 0;
}

void ForgetVirtualShow() {
  MusicStop(MainMusic);
  StopVirtualTime();
  SetPresentHook(nullptr);
  ReleaseShowAssets();
  ResetShowFrames();
  ResetShowRandom();
  ForgetShowStart();
  ArchiveForgetAll();
}
