// The headless surface with any step made to fail, so that every failure of
// opening the display and of presenting a frame can be shown to end the program.
#include "display/display_device.h"
#include "display/display_settings.h"
#include "display/headless_surface.h"

namespace {
DisplayFaults Faults;

// Several steps may fail in one run, as each has its own bit in the failing set.
bool Fails(DisplayStep step) { return (Faults.failing & FaultAt(step)) != 0; }

// The fault is tested first, so a failing step leaves the headless state untouched.
bool CreateWindow(WindowRecord* window) { return !Fails(DisplayStep::CreateWindow) && CreateHeadlessWindow(window); }
bool OpenRenderer() { return !Fails(DisplayStep::OpenRenderer); }
bool CheckRenderer() { return !Fails(DisplayStep::CheckRenderer); }
bool GoFullScreen(WindowRecord*) { return !Fails(DisplayStep::GoFullScreen); }

// Every depth is granted unless its step fails.
bool MakeSurface(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  // Depths other than 32 and 24 count as the 16-bit step.
  const DisplayStep step = bitsPerPixel == 32   ? DisplayStep::MakeSurface32
                           : bitsPerPixel == 24 ? DisplayStep::MakeSurface24
                                                : DisplayStep::MakeSurface16;
  return !Fails(step) && SetHeadlessSurface(width, height, bitsPerPixel);
}

void SurfaceMasks(uint32_t* red, uint32_t* green, uint32_t* blue) {
  // One nonzero mask replaces all three, zeros included. A red mask of 0x1234 thus takes
  // OpenDisplay to its unknown pixel format failure.
  if (Faults.redMask != 0 || Faults.greenMask != 0 || Faults.blueMask != 0) {
    *red = Faults.redMask;
    *green = Faults.greenMask;
    *blue = Faults.blueMask;
    return;
  }
  // Asked for only after the 32 and 24 bit surfaces have failed; a depth setting of 15 gives
  // 5-5-5, any other 5-6-5.
  HeadlessMasks(CurrentDisplaySettings().depth == 15 ? 15 : 16, red, green, blue);
}

bool ShowBlack() { return !Fails(DisplayStep::ShowBlack); }
bool CheckSurface() { return !Fails(DisplayStep::CheckSurface); }
bool LockSurface(SurfaceLock* lock) { return !Fails(DisplayStep::LockSurface) && LockHeadlessSurface(lock); }
bool UnlockSurface() { return !Fails(DisplayStep::UnlockSurface); }
bool ShowSurface() { return !Fails(DisplayStep::ShowSurface) && ShowHeadlessSurface(); }
}  // namespace

void SetDisplayFaults(const DisplayFaults& faults) { Faults = faults; }

// Entries are matched by position with DisplayDevice. Many share a signature, so two swapped ones
// would still compile and the wrong step would fail.
const DisplayDevice FaultyDevice = {
    CreateWindow, DestroySdlWindow, OpenRenderer, CheckRenderer, GoFullScreen, MakeSurface, SurfaceMasks,
    ShowBlack, CheckSurface, LockSurface, UnlockSurface, ShowSurface,
};
