// The headless surface with any step made to fail, so that every failure of
// opening the display and of presenting a frame can be shown to end the program.
#include "display/display_device.h"
#include "display/display_settings.h"
#include "display/headless_surface.h"

namespace {
DisplayFaults Faults;

bool Fails(DisplayStep step) { return (Faults.failing & FaultAt(step)) != 0; }

bool CreateWindow(WindowRecord* window) { return !Fails(DisplayStep::CreateWindow) && CreateHeadlessWindow(window); }
bool Create() { return !Fails(DisplayStep::Create); }
bool QueryInterface() { return !Fails(DisplayStep::QueryInterface); }
bool SetCooperativeLevel(WindowRecord*) { return !Fails(DisplayStep::SetCooperativeLevel); }

// Every depth is granted unless its step fails.
bool SetMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  const DisplayStep step = bitsPerPixel == 32   ? DisplayStep::SetDisplayMode32
                           : bitsPerPixel == 24 ? DisplayStep::SetDisplayMode24
                                                : DisplayStep::SetDisplayMode16;
  return !Fails(step) && SetHeadlessSurface(width, height, bitsPerPixel);
}

void GetMode(uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (Faults.redMask != 0 || Faults.greenMask != 0 || Faults.blueMask != 0) {
    *red = Faults.redMask;
    *green = Faults.greenMask;
    *blue = Faults.blueMask;
    return;
  }
  HeadlessMasks(CurrentDisplaySettings().depth == 15 ? 15 : 16, red, green, blue);
}

bool CreateSurface() { return !Fails(DisplayStep::CreateSurface); }
bool GetAttachedSurface() { return !Fails(DisplayStep::GetAttachedSurface); }
bool Lock(SurfaceLock* lock) { return !Fails(DisplayStep::Lock) && LockHeadlessSurface(lock); }
bool Unlock() { return !Fails(DisplayStep::Unlock); }
bool Flip() { return !Fails(DisplayStep::Flip) && FlipHeadlessSurface(); }
}  // namespace

void SetDisplayFaults(const DisplayFaults& faults) { Faults = faults; }

const DisplayDevice FaultyDevice = {
    CreateWindow, DestroySdlWindow, Create, QueryInterface, SetCooperativeLevel, SetMode, GetMode,
    CreateSurface, GetAttachedSurface, Lock, Unlock, Flip,
};
