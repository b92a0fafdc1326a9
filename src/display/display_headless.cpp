// A display that needs no screen: the surface is memory, and the last flipped
// frame stays readable for the capture of the show and for tests. An SDL window
// on the offscreen driver still carries keyboard and close events when SDL has one.
#include <cstring>

#include "display/display.h"
#include "display/display_device.h"
#include "display/display_settings.h"
#include "display/headless_surface.h"

namespace {
constexpr int32_t MaxPitch = 4096;
constexpr uint32_t MaxRows = 256;
uint8_t SurfaceA[MaxPitch * MaxRows];
uint8_t SurfaceB[MaxPitch * MaxRows];
// A flip swaps the two, as a flipping display does: every present rewrites the same
// part of the back surface (the frame's rows at the granted depth), and the rest of
// both stays zero, so the back surface needs no copy of the frame it showed.
uint8_t* BackSurface = SurfaceA;
uint8_t* FrontSurface = SurfaceB;
uint32_t SurfaceWidth = 0, SurfaceHeight = 0;
int32_t SurfacePitch = 0;
uint8_t SurfaceBits = 0;
uint8_t FrontDepth = 0;
uint64_t FramesPresented = 0;
bool QueueFlips = false;
bool FlipQueued = false;

void ShowBackSurface() {
  uint8_t* const shown = BackSurface;
  BackSurface = FrontSurface;
  FrontSurface = shown;
  FrontDepth = DisplayDepth;
  ++FramesPresented;
}

uint8_t GrantedDepth() {
  const uint8_t depth = CurrentDisplaySettings().depth;
  return depth == 24 || depth == 16 || depth == 15 ? depth : 32;
}

bool CreateWindow(WindowRecord* window) {
  *window = WindowRecord{nullptr, 0, true};
  if (StartSdlVideo("offscreen") || StartSdlVideo("dummy")) {
    CreateSdlWindow(window, 0, 0, 320, 200, WindowShownFlag);
    window->alive = true;
  }
  HideMouseCursor();
  return true;
}

bool Succeed() { return true; }
bool SucceedFor(WindowRecord*) { return true; }

bool MakeSurface(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  const uint8_t granted = GrantedDepth();
  if (bitsPerPixel != (granted == 15 ? 16 : granted)) return false;
  return SetHeadlessSurface(width, height, bitsPerPixel);
}

void SurfaceMasks(uint32_t* red, uint32_t* green, uint32_t* blue) {
  HeadlessMasks(GrantedDepth(), red, green, blue);
}

bool LockSurface(SurfaceLock* lock) {
  if (SurfaceWidth == 0) return false;
  // The back buffer is the queued frame until its flip has happened: locking waits for it.
  ShowQueuedFlip();
  *lock = SurfaceLock{BackSurface, SurfacePitch, SurfaceWidth, SurfaceHeight};
  return true;
}

bool ShowSurface() {
  if (QueueFlips) {
    FlipQueued = true;
  } else {
    ShowBackSurface();
  }
  return true;
}
}  // namespace

bool SetHeadlessSurface(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  const int32_t row = static_cast<int32_t>(width) * ((bitsPerPixel + 1) / 8);
  const int32_t asked = CurrentDisplaySettings().headlessPitch;
  const int32_t pitch = asked > 0 ? asked : row;
  if (width == 0 || height == 0 || pitch < row || pitch > MaxPitch || height > MaxRows) return false;
  SurfaceWidth = width;
  SurfaceHeight = height;
  SurfacePitch = pitch;
  SurfaceBits = bitsPerPixel;
  FlipQueued = false;
  std::memset(SurfaceA, 0, sizeof SurfaceA);
  std::memset(SurfaceB, 0, sizeof SurfaceB);
  return true;
}

void HeadlessMasks(uint8_t depth, uint32_t* red, uint32_t* green, uint32_t* blue) {
  switch (depth) {
    case 16: *red = 0xF800; *green = 0x07E0; *blue = 0x001F; break;
    case 15: *red = 0x7C00; *green = 0x03E0; *blue = 0x001F; break;
    default: *red = 0xFF0000; *green = 0xFF00; *blue = 0xFF; break;
  }
}

void QueueHeadlessFlips(bool queued) {
  QueueFlips = queued;
  ShowQueuedFlip();
}

void ShowQueuedFlip() {
  if (!FlipQueued) return;
  FlipQueued = false;
  if (SurfaceWidth != 0) ShowBackSurface();
}

bool LockHeadlessSurface(SurfaceLock* lock) { return LockSurface(lock); }
bool ShowHeadlessSurface() { return ShowSurface(); }
bool CreateHeadlessWindow(WindowRecord* window) { return CreateWindow(window); }

void ResetHeadlessSurface() {
  SurfaceWidth = SurfaceHeight = 0;
  SurfacePitch = 0;
  SurfaceBits = 0;
  FrontDepth = 0;
  FramesPresented = 0;
  QueueFlips = false;
  FlipQueued = false;
  std::memset(SurfaceA, 0, sizeof SurfaceA);
  std::memset(SurfaceB, 0, sizeof SurfaceB);
}

PresentedFrame LastPresentedFrame() {
  if (FramesPresented == 0) return PresentedFrame{nullptr, 0, 0, 0, 0, 0};
  return PresentedFrame{FrontSurface, SurfacePitch, SurfaceWidth, SurfaceHeight, FrontDepth, FramesPresented};
}

const DisplayDevice HeadlessDevice = {
    CreateWindow, DestroySdlWindow, Succeed, Succeed, SucceedFor, MakeSurface, SurfaceMasks, Succeed, Succeed,
    LockSurface, Succeed, ShowSurface,
};
