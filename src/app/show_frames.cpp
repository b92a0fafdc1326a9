#include "app/show_frames.h"

#include "app/picture_lead.h"
#include "app/program_handles.h"
#include "base/frame_buffer.h"
#include "base/timing.h"
#include "display/display.h"

namespace {
void (*Observer)(const ShowFrame& frame) = nullptr;
uint64_t FramesPresented = 0;

void Present(uint8_t scene, bool hasPosition, uint16_t order, uint16_t row) {
  const uint32_t timeMs = ReadClock();
  PresentFrame(FrameBuffer, MainWindow);
  if (Observer != nullptr) {
    Observer(ShowFrame{FramesPresented, timeMs, scene, hasPosition, order, row, FrameBuffer, &CurrentFrameRandoms()});
  }
  ++FramesPresented;
  ClearFrameRandoms();
  FollowPresentedFrame(scene);
}
}  // namespace

void PresentShowFrame(uint8_t scene) { Present(scene, false, 0, 0); }

void PresentSceneFrame(uint8_t scene, uint16_t order, uint16_t row) { Present(scene, true, order, row); }

void SetShowFrameObserver(void (*observer)(const ShowFrame& frame)) { Observer = observer; }

void ResetShowFrames() {
  FramesPresented = 0;
  ResetPictureLead();
}
