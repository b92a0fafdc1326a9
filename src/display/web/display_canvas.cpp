// The display in a browser page: a 320 x 200 canvas (Module.vesperCanvas) that the
// page scales to fit. The surface is 32 bits in the frame buffer's byte order. A flip
// turns it into the canvas's RGBA bytes, puts it on the canvas and returns at once: the
// browser shows it at its next paint, as a queued flip shows at the next vertical
// retrace. Only the next lock waits until that paint has come, so a paced frame that
// waits out its budget is shown at the paint after its flip and never a paint later.
// The page asks for every paint while the show runs, and the show goes on after a
// paint in a task of its own, never inside the paint's callback: a frame put on the
// canvas there would show at that paint or the next, as the browser's pipeline happens
// to run, while one put between paints always shows at the next.
// The browser's own report of when a paint reached the screen (a marker's element
// timing) says how long after its paint a frame is seen: the picture lead counts to then.
// While the page is hidden the browser paints nothing, so a flip is taken as shown
// after a 60 Hz tick instead. The frame that ends a scene may be taken over: the next
// scene's first frame, put on the canvas before the paint, shows there in its place.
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
// The next lock does not wait for the paint of the frame pending: the frame after it takes its place.
bool TakeOverArmed = false;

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
  // The show waiting for a paint goes on in a message's task after it.
  const wake = new MessageChannel();
  wake.port1.onmessage = () => {
    const waiter = Module.vesperFlipWaiter;
    Module.vesperFlipWaiter = null;
    if (waiter) waiter();
  };
  Module.vesperFlipShown = (flip) => {
    if (Module.vesperFlips !== flip || !Module.vesperFlipPending) return;
    Module.vesperFlipPending = false;
    wake.port2.postMessage(0);
  };
  // Every paint: a frame put on the canvas since the last one shows at it. The time is
  // the callback's own, not the frame's start it is handed: a frame put between the two
  // still makes this paint.
  Module.vesperPainting = true;
  const paint = () => {
    if (!Module.vesperPainting) return;
    const paintMs = performance.now();
    // The paints' interval, from two paints in a row (50 to 250 a second).
    const apart = paintMs - (Module.vesperLastPaintMs || 0);
    if (apart > 4 && apart < 22) Module.vesperPaintMs += (apart - Module.vesperPaintMs) / 8;
    Module.vesperLastPaintMs = paintMs;
    Module.vesperFlipShown(Module.vesperFlips);
    requestAnimationFrame(paint);
  };
  requestAnimationFrame(paint);
  // The first paint after ms (the page's clock), from the last paint seen and the paints'
  // interval; ms itself where no paint has been seen yet.
  Module.vesperNextPaint = (ms) => {
    const last = Module.vesperLastPaintMs, interval = Module.vesperPaintMs;
    if (!last || !(interval > 0)) return ms;
    return ms < last ? last : last + Math.ceil((ms - last) / interval) * interval;
  };
  // A hidden page paints nothing: a flip counts as shown after a 60 Hz tick then.
  Module.vesperOnHidden = () => {
    if (document.hidden) setTimeout(() => Module.vesperFlipShown(Module.vesperFlips), 16);
  };
  document.addEventListener("visibilitychange", Module.vesperOnHidden);
  // How long a paint takes to reach the screen (the browser's compositor, and a frame or
  // two more when it runs behind), as the browser reports it: a marker put on the page
  // with a frame now and then is timed by the browser when it is shown. The median of
  // the last few, so that one late report does not move the pictures.
  Module.vesperShowDelayMs = 0;
  Module.vesperMarks = new Map();
  Module.vesperDelays = [];
  const types = typeof PerformanceObserver !== "undefined" ? PerformanceObserver.supportedEntryTypes || [] : [];
  if (types.includes("element")) {
    Module.vesperObserver = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        const paintMs = Module.vesperMarks.get(entry.identifier);
        if (paintMs === undefined) continue;
        Module.vesperMarks.delete(entry.identifier);
        const shownMs = entry.presentationTime || entry.renderTime;
        if (!(shownMs > paintMs - 5 && shownMs < paintMs + 100)) continue;
        const delays = Module.vesperDelays;
        delays.push(shownMs - paintMs);
        if (delays.length > 5) delays.shift();
        const sorted = delays.slice().sort((a, b) => a - b);
        Module.vesperShowDelayMs = Math.max(0, sorted[sorted.length >> 1]);
      }
    });
    Module.vesperObserver.observe({type: "element", buffered: false});
    // With every eighth flip: the marker shows with that frame, at the next paint.
    Module.vesperMarkFrame = (flip) => {
      if (document.hidden || flip % 8 !== 0 || !Module.vesperLastPaintMs) return;
      const id = "vesper-" + flip;
      Module.vesperMarks.set(id, Module.vesperNextPaint(performance.now()));
      if (Module.vesperMarks.size > 16) Module.vesperMarks.delete(Module.vesperMarks.keys().next().value);
      const mark = document.createElement("span");
      mark.textContent = ".";
      mark.setAttribute("elementtiming", id);
      mark.style.cssText = "position:fixed;right:0;bottom:0;color:#000;font-size:8px;pointer-events:none";
      if (Module.vesperMark) Module.vesperMark.remove();
      document.body.appendChild(mark);
      Module.vesperMark = mark;
    };
  }
  return 1;
});

EM_JS(void, CloseCanvas, (), {
  Module.vesperPainting = false;
  document.removeEventListener("visibilitychange", Module.vesperOnHidden);
  if (Module.vesperObserver) Module.vesperObserver.disconnect();
  if (Module.vesperMark) Module.vesperMark.remove();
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
  if (Module.vesperMarkFrame) Module.vesperMarkFrame(flip);
  if (document.hidden) setTimeout(() => Module.vesperFlipShown(flip), 16);
});

// When a frame presented at presentedMs (the page's clock) reaches the screen: the first
// paint after it, and the delay the browser was last seen to take from a paint to the screen.
EM_JS(double, ShownAfter, (double presentedMs), {
  if (!Module.vesperNextPaint) return presentedMs;
  return Module.vesperNextPaint(presentedMs) + Module.vesperShowDelayMs;
});

// A frame put on the canvas in the first millisecond or so after a paint's callback shows
// at that paint or at the next, as the browser's pipeline happens to run (a paced frame's
// due time falls anywhere between paints); one put there before the callback shows at it.
// So a present due from half a millisecond before a paint to 1.5 ms after it comes half a
// millisecond before it, and surely shows at it.
EM_JS(double, PresentInTimeForMs, (double dueMs), {
  const before = 0.5, after = 1.5;
  const last = Module.vesperLastPaintMs, interval = Module.vesperPaintMs;
  if (document.hidden || !last || !(interval > 0)) return dueMs;
  const paint = last + Math.round((dueMs - last) / interval) * interval;
  return dueMs > paint - before && dueMs < paint + after ? paint - before : dueMs;
});

EM_JS(int, FlipPending, (), { return Module.vesperFlipPending ? 1 : 0; });

// How many frames took the place of a frame not yet shown (the page's own count, for its test).
EM_JS(void, CountTakeOver, (), { Module.vesperTakeOvers = (Module.vesperTakeOvers || 0) + 1; });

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
    if (TakeOverArmed) {
      CountTakeOver();
    } else {
      const int64_t waitFrom = MonotonicNanos();
      WaitForPaint();
      WaitedForPaint += MonotonicNanos() - waitFrom;
    }
  }
  TakeOverArmed = false;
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
  return static_cast<int64_t>(ShownAfter(static_cast<double>(presentedNanos) / 1e6) * 1e6);
}

int64_t ScreenPresentInTimeFor(int64_t dueNanos) {
  return static_cast<int64_t>(PresentInTimeForMs(static_cast<double>(dueNanos) / 1e6) * 1e6);
}

bool ScreenLetsNextFrameTakeOver() {
  TakeOverArmed = ModeSet && FlipPending() != 0;
  return TakeOverArmed;
}

const DisplayDevice ScreenDevice = {
    CreateWindow, DestroyWindow, Succeed, Succeed, SucceedFor, MakeSurface, SurfaceMasks, Succeed, Succeed,
    LockSurface, Succeed, ShowSurface,
};
