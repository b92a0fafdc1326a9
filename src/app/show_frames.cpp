/*
 * Takes each finished frame through one path: present, pace, report to the observer, clear the
 * random values, then update the music's lead when FollowPresentedFrame returns true. While the
 * show is skipped, only virtual time moves and the random values are cleared; the frame count
 * stays put.
 */
#include "app/show_frames.h"

#include "app/live_timing.h"
#include "app/program_handles.h"
#include "app/show_start.h"
#include "music/virtual_time.h"
#include "base/frame_buffer.h"
#include "base/timing.h"
#include "display/display.h"
#include "music/music.h"

namespace {
ShowFrameObserver Observer = nullptr;
void* ObserverContext = nullptr;
uint64_t FramesPresented = 0;

void Present(ShowStage stage, uint8_t scene, bool hasPosition, uint16_t order, uint16_t row) {
  if (SkippingShow()) {
    // Nothing is shown while skipping, but time moves on as presenting would move it.
    WaitForVirtualFlip();
    QueueVirtualFlip();
    ClearFrameRandoms();
    return;
  }
  // Read before presenting, so the time spent in the present and the pacing is not counted in this
  // frame's time.
  const uint32_t timeMs = ReadClock() - ShowStartMs();
  PresentFrame(FrameBuffer, MainWindow);
  PaceAfterPresent(LastPresentNanos());
  if (Observer != nullptr) {
    // Must run before ClearFrameRandoms, while this frame's values still stand; numbering starts
    // at 0.
    Observer(ShowFrame{FramesPresented, timeMs, scene, hasPosition, order, row, FrameBuffer, &CurrentFrameRandoms(), stage},
             ObserverContext);
  }
  ++FramesPresented;
  ClearFrameRandoms();
  uint32_t leadMs = 0;
  if (FollowPresentedFrame(scene, LastFrameOnScreenNanos(), &leadMs)) MusicSetPositionLead(leadMs);
}
}  // namespace

void PresentShowFrame(ShowStage stage) {
  Present(stage, stage == ShowStage::Closing ? SceneClosingFrame : SceneLoadingOrIntro, false, 0, 0);
}

void PresentSceneFrame(uint8_t scene, uint16_t order, uint16_t row) {
  Present(ShowStage::Scenes, scene, true, order, row);
}

void SetShowFrameObserver(ShowFrameObserver observer, void* context) {
  Observer = observer;
  ObserverContext = context;
}

void ResetShowFrames() { FramesPresented = 0; }
