#include "display/display.h"

#include <cstdio>

#include "base/debug_log.h"
#include "base/frame_buffer.h"
#include "display/display_device.h"
#include "display/display_settings.h"
#include "display/headless_surface.h"
#include "display/message_box.h"
#include "display/window_messages.h"
#include "base/program_end.h"
#include "base/timing.h"

uint8_t DisplayDepth = 0;

namespace {
const DisplayDevice NoDevice = {};
// Never null: before OpenDisplay it points at a table whose entries are all null, so code that can
// run that early tests the entry, not Device.
const DisplayDevice* Device = &NoDevice;
void (*BeforeLockHook)() = nullptr;
void (*AfterFlipHook)() = nullptr;
int64_t LastFlipNanos = 0;
PresentDurations Durations = {};
constexpr int64_t LongPresentNanos = 3000000;

void LogMask(const char* name, uint32_t mask) {
  char line[40];
  std::snprintf(line, sizeof line, "%s mask %u", name, mask);
  DebugLog(line);
}
}  // namespace

const DisplayDevice& ActiveDisplayDevice() { return *Device; }

bool DisplayOnRealScreen() { return Device == &ScreenDevice && DemoWindow.alive && !DisplayConnectionLost(); }

void SetPresentHooks(void (*beforeLock)(), void (*afterFlip)()) {
  BeforeLockHook = beforeLock;
  AfterFlipHook = afterFlip;
}

int64_t LastPresentNanos() { return LastFlipNanos; }

// The 0 that means "nothing presented yet" is kept apart, so the backend is not asked about a
// moment that never was.
int64_t LastFrameOnScreenNanos() { return LastFlipNanos == 0 ? 0 : ScreenShowsPresentAt(LastFlipNanos); }

bool LetNextFrameTakeOver() { return Device == &ScreenDevice && DemoWindow.alive && ScreenLetsNextFrameTakeOver(); }

int64_t PresentInTimeFor(int64_t dueNanos) {
  return Device == &ScreenDevice && DemoWindow.alive ? ScreenPresentInTimeFor(dueNanos) : dueNanos;
}

PresentDurations PresentDurationsSoFar() { return Durations; }

void ResetDisplay() {
  // The window goes with the device that made it, before SDL video shuts down.
  if (Device->destroyWindow != nullptr) Device->destroyWindow(&DemoWindow);
  // Also covers a window left while no device is chosen, when the call above is skipped.
  DestroySdlWindow(&DemoWindow);
  DemoWindow = WindowRecord{nullptr, 0, false};
  StopSdlVideo();
  ResetDisplayConnection();
  Device = &NoDevice;
  DisplayDepth = 0;
  BeforeLockHook = nullptr;
  AfterFlipHook = nullptr;
  LastFlipNanos = 0;
  Durations = PresentDurations{};
  ResetHeadlessSurface();
  ResetWindowMessages();
  SetDisplaySettings(DisplaySettings{});
  SetDisplayFaults(DisplayFaults{});
  SetMessageBoxOutput(MessageBoxOutput::Automatic);
}

void OpenDisplay(uint16_t width, uint16_t height, WindowHandle* window) {
  switch (CurrentDisplaySettings().backend) {
    case DisplayBackend::Screen: Device = &ScreenDevice; break;
    case DisplayBackend::Headless: Device = &HeadlessDevice; break;
    case DisplayBackend::Faulty: Device = &FaultyDevice; break;
  }
  // The failure texts are the ones users of the show have always read: they keep their
  // words whatever the steps are called here.
  if (!Device->createWindow(&DemoWindow)) FailPlatform(nullptr, "CreateWindowEx FAILED");
  // The handle is the address of the one global record, so it exists from here on; only the
  // failure above has no owner window.
  WindowHandle owner = &DemoWindow;
  *window = owner;
  if (!Device->openRenderer()) FailPlatform(owner, "DirectDrawCreate FAILED");
  if (!Device->checkRenderer()) FailPlatform(owner, "QueryInterface FAILED");
  if (!Device->goFullScreen(owner)) FailPlatform(owner, "SetCooperativeLevel FAILED");

  DisplayDepth = 32;
  // DisplayDepth is set before each attempt, so it names the granted format once one succeeds. A
  // headless display set to 15 refuses 32 and 24, grants 16, and its red mask 0x7C00 then turns
  // the depth into 15.
  if (!Device->makeSurface(width, height, 32)) {
    DisplayDepth = 24;
    if (!Device->makeSurface(width, height, 24)) {
      DisplayDepth = 16;
      if (!Device->makeSurface(width, height, 16)) FailPlatform(owner, "SetDisplayMode FAILED");
      uint32_t red = 0, green = 0, blue = 0;
      Device->surfaceMasks(&red, &green, &blue);
      LogMask("red", red);
      LogMask("green", green);
      LogMask("blue", blue);
      // 16-bit modes come in two layouts; the red mask alone tells them apart.
      if (red == 0x7C00) {
        DisplayDepth = 15;
      } else if (red != 0xF800) {
        FailPlatform(owner, "SetDisplayMode FAILED (unknown pixel format)");
      }
    }
  }
  if (!Device->showBlack()) FailPlatform(owner, "CreateSurface FAILED");
  if (!Device->checkSurface()) FailPlatform(owner, "GetAttachedSurface FAILED");
}

void PresentFrame(const uint32_t* source, WindowHandle window) {
  // Runs before the clock is read, so time spent waiting in the hook does not count as present
  // time.
  if (BeforeLockHook != nullptr) BeforeLockHook();
  const int64_t started = MonotonicNanos();
  SurfaceLock lock{};
  // The null test catches a present before OpenDisplay, which ends like any failed lock.
  if (Device->lockSurface == nullptr || !Device->lockSurface(&lock)) FailPlatform(window, "Lock FAILED");
  // The source is one frame buffer: never read past it, whatever size the surface has.
  const uint32_t width = lock.width < FrameWidth ? lock.width : FrameWidth;
  const uint32_t height = lock.height < FrameHeight ? lock.height : FrameHeight;
  // Clamping width leaves the row step right only because source rows are taken as width pixels
  // long, so a narrower surface would read the frame at the wrong stride.
  ConvertFrame(source, lock.pixels, lock.pitch, width, height, DisplayDepth);
  if (!Device->unlockSurface()) FailPlatform(window, "UnLock FAILED");
  if (!Device->showSurface()) FailPlatform(window, "Flip FAILED");
  LastFlipNanos = MonotonicNanos();
  const int64_t took = LastFlipNanos - started;
  ++Durations.presents;
  // Exactly 3,000,000 ns is not counted; 3,000,001 is.
  if (took > LongPresentNanos) ++Durations.overThreeMs;
  if (took > Durations.longestNanos) Durations.longestNanos = took;
  if (AfterFlipHook != nullptr) AfterFlipHook();
}
