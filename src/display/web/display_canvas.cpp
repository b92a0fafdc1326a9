// The display in a browser page: a 320 x 200 canvas (Module.vesperCanvas) that the
// page scales to fit. The surface is 32 bits in the frame buffer's byte order. A flip
// turns it into the canvas's RGBA bytes, puts it on the canvas and returns at once: the
// browser shows it at its next paint, as a queued flip shows at the next vertical
// retrace. Only the next lock waits until that paint has come, so a paced frame that
// waits out its budget is shown at the paint after its flip and never a paint later.
// While the page is hidden the browser paints nothing, so a flip is taken as shown
// after a 60 Hz tick instead.
#include <emscripten.h>

#include "base/frame_buffer.h"
#include "base/timing.h"
#include "base/web/page_turns.h"
#include "display/display.h"
#include "display/display_device.h"
#include "display/display_settings.h"

namespace {
uint32_t Surface[FramePixels];
uint32_t Rgba[FramePixels];
bool ModeSet = false;

// The show's own work for each frame: from one flip to the next, less what it slept in
// between (a paced frame's budget, Delay) and what a lock waited for the paint. The
// page keeps it per presented frame (Module.vesperFrameWorkMs; the first has none).
int64_t WorkStarted = 0, GivenAtStart = 0, WaitedForPaint = 0;

EM_JS(void, RecordWork, (double ms), {
  (Module.vesperFrameWorkMs = Module.vesperFrameWorkMs || []).push(ms);
});

EM_JS(int, OpenCanvas, (), {
  const canvas = Module.vesperCanvas;
  if (!canvas) return 0;
  const context = canvas.getContext("2d", {alpha: false});
  if (!context) return 0;
  canvas.width = 320;
  canvas.height = 200;
  Module.vesperImage = context.createImageData(320, 200);
  Module.vesperPaintMs = 1000 / 60;
  Module.vesperLastPaintMs = 0;
  Module.vesperContext = context;
  return 1;
});

EM_JS(void, CloseCanvas, (), {
  if (Module.vesperWindowClosed) Module.vesperWindowClosed();
});

// Each flip is numbered, so that a late timer of an earlier flip cannot mark a later
// one as shown.
EM_JS(void, PutOnCanvas, (const uint32_t* rgba), {
  const image = Module.vesperImage;
  image.data.set(HEAPU8.subarray(rgba, rgba + 256000));
  Module.vesperContext.putImageData(image, 0, 0);
  if (Module.vesperPresented) Module.vesperPresented();
  const flip = (Module.vesperFlips = (Module.vesperFlips || 0) + 1);
  Module.vesperFlipPending = true;
  const shown = (paintMs) => {
    if (paintMs !== undefined) {
      // The paints' interval, from two paints in a row (50 to 250 a second).
      const apart = paintMs - (Module.vesperLastPaintMs || 0);
      if (apart > 4 && apart < 22) Module.vesperPaintMs += (apart - Module.vesperPaintMs) / 8;
      Module.vesperLastPaintMs = paintMs;
    }
    if (Module.vesperFlips !== flip || !Module.vesperFlipPending) return;
    Module.vesperFlipPending = false;
    const waiter = Module.vesperFlipWaiter;
    Module.vesperFlipWaiter = null;
    if (waiter) waiter();
  };
  if (document.hidden) {
    setTimeout(() => shown(), 16);
  } else {
    requestAnimationFrame(shown);
    // The page may be hidden before it paints: it goes on at a 60 Hz tick then.
    setTimeout(() => shown(), 100);
  }
});

// The first paint after presentedMs (the page's clock), from the last paint seen and
// the paints' interval; presentedMs itself where no paint has been seen yet.
EM_JS(double, NextPaintAfter, (double presentedMs), {
  const last = Module.vesperLastPaintMs;
  const interval = Module.vesperPaintMs;
  if (!last || !(interval > 0)) return presentedMs;
  if (presentedMs < last) return last;
  return last + Math.ceil((presentedMs - last) / interval) * interval;
});

EM_JS(int, FlipPending, (), { return Module.vesperFlipPending ? 1 : 0; });

EM_ASYNC_JS(void, WaitForPaint, (), {
  if (!Module.vesperFlipPending) return;
  await new Promise(resolve => { Module.vesperFlipWaiter = resolve; });
});

bool CreateWindow(WindowRecord* window) {
  if (OpenCanvas() == 0) return false;
  CreateSdlWindow(window, 0, 0, 320, 200, WindowShownFlag);
  HideMouseCursor();
  return true;
}

void DestroyWindow(WindowRecord* window) {
  DestroySdlWindow(window);
  CloseCanvas();
}

bool Succeed() { return true; }
bool SucceedFor(WindowRecord*) { return true; }

// A canvas takes 32-bit pixels only; a forced depth other than 32 is refused.
bool MakeSurface(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  const uint8_t forced = CurrentDisplaySettings().depth;
  if (bitsPerPixel != 32 || (forced != 0 && forced != 32)) return false;
  ModeSet = width == FrameWidth && height == FrameHeight;
  return ModeSet;
}

void SurfaceMasks(uint32_t* red, uint32_t* green, uint32_t* blue) {
  *red = 0xFF0000;
  *green = 0xFF00;
  *blue = 0xFF;
}

bool LockSurface(SurfaceLock* lock) {
  if (!ModeSet) return false;
  if (FlipPending() != 0) {
    const int64_t waitFrom = MonotonicNanos();
    WaitForPaint();
    WaitedForPaint += MonotonicNanos() - waitFrom;
  }
  *lock = SurfaceLock{reinterpret_cast<uint8_t*>(Surface), FramePitch, static_cast<uint32_t>(FrameWidth),
                      static_cast<uint32_t>(FrameHeight)};
  return true;
}

bool ShowSurface() {
  // Blue, green, red, fourth byte to red, green, blue, opaque.
  for (int i = 0; i < FramePixels; ++i) {
    const uint32_t pixel = Surface[i];
    Rgba[i] = 0xFF000000u | ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu);
  }
  PutOnCanvas(Rgba);
  const int64_t now = MonotonicNanos();
  const int64_t work = now - WorkStarted - (NanosGivenToPage() - GivenAtStart) - WaitedForPaint;
  RecordWork(WorkStarted != 0 ? static_cast<double>(work) / 1e6 : -1);
  WorkStarted = now;
  GivenAtStart = NanosGivenToPage();
  WaitedForPaint = 0;
  return true;
}
}  // namespace

bool ReadScreen(uint32_t*, int, int*, int*) { return false; }

// A lock waits for the page's paint of the frame before, so the page paces itself.
int ScreenRefreshToPace() { return 0; }

int64_t ScreenShowsPresentAt(int64_t presentedNanos) {
  return static_cast<int64_t>(NextPaintAfter(static_cast<double>(presentedNanos) / 1e6) * 1e6);
}

const DisplayDevice ScreenDevice = {
    CreateWindow, DestroyWindow, Succeed, Succeed, SucceedFor, MakeSurface, SurfaceMasks, Succeed, Succeed,
    LockSurface, Succeed, ShowSurface,
};
