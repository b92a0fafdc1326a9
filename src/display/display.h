#pragma once
// Puts the frame buffer on the screen: opens the window and a 320 x 200 surface of
// 32, 24, 16 (5-6-5) or 15 (5-5-5) bits, and converts and flips every frame.
// Every failure shows a message box naming the failing step and ends with status 0.
#include <cstdint>

#include "base/window_handle.h"

// The pixel format in use after OpenDisplay: 32, 24, 16 or 15.
extern uint8_t DisplayDepth;

// Creates and shows the window, takes the keyboard and hides the mouse cursor, then
// negotiates the mode (32, 24, then 16 bits) and sets up the surfaces. Returns only on success.
void OpenDisplay(uint16_t width, uint16_t height, WindowHandle* window);

// Converts source into the surface's format and flips. window owns a failure message box.
void PresentFrame(const uint32_t* source, WindowHandle window);
// The rate at which the show paces its presents on the real screen where the driver
// turns out not to wait for the vertical retrace: the refresh rate of the screen's
// mode in Hz (60 when it reports none); 0 where the show need not pace them (no screen
// open, the other backends, a browser page, which waits for its paint itself).
int ScreenRefreshToPace();

// Writes height rows of width pixels from source (4 bytes a pixel, rows packed) to
// destination, rows pitch bytes apart, in the format of depth. Pitch padding stays
// untouched; a depth other than 32, 24, 16 and 15 writes nothing.
void ConvertFrame(const uint32_t* source, uint8_t* destination, int32_t pitch, uint32_t width,
                  uint32_t height, uint8_t depth);

// The monotonic clock (MonotonicNanos) when the last flip returned; 0 before the first.
int64_t LastPresentNanos();
// When the frame presented last is on the screen, as far as the display can tell: a
// browser page shows a frame at its next paint, which comes after its flip returned;
// elsewhere the flip's return (0 before the first).
int64_t LastFrameOnScreenNanos();
// The backend's part of it: the moment a frame whose flip returned at presentedNanos
// is shown.
int64_t ScreenShowsPresentAt(int64_t presentedNanos);
// The frame presented last ended a scene: it was drawn by that scene, but the screen need
// not hold it for a refresh before the next scene's first frame. Where a flip is queued and
// the next may still take its place before it is shown (a browser page), the next present
// does so. True when that is to happen; false elsewhere (a flip that waits for the retrace,
// the headless and faulty backends) and when the frame is on the screen already.
bool LetNextFrameTakeOver();
// The backend's part of it, on the real screen.
bool ScreenLetsNextFrameTakeOver();
// When a present due at dueNanos (the monotonic clock) had best come. Where a flip shows at
// the next paint (a browser page), one due so close to a paint that it may make it or not
// comes a little before that paint instead, so that it surely does; elsewhere dueNanos.
int64_t PresentInTimeFor(int64_t dueNanos);
// The backend's part of it, on the real screen.
int64_t ScreenPresentInTimeFor(int64_t dueNanos);
// How long the presents took (lock, conversion and flip) since the display opened: a
// busy display server holds a present up, which the live show's frame log reports.
struct PresentDurations {
  uint32_t presents;
  uint32_t overThreeMs;
  int64_t longestNanos;
};
PresentDurations PresentDurationsSoFar();

// Virtual time presents as a flipping display: beforeLock runs before the back buffer is
// locked (it waits for the previous flip), afterFlip after the flip was queued. Either may be null.
void SetPresentHooks(void (*beforeLock)(), void (*afterFlip)());
// The headless display with queued flips: a flip waits until ShowQueuedFlip puts it on
// the surface that LastPresentedFrame reads, as a screen shows it at the next retrace.
// Off by default (each flip shows at once) and after ResetDisplay.
void QueueHeadlessFlips(bool queued);
// The queued flip takes effect, when one is queued.
void ShowQueuedFlip();

// The display as it is when the program starts: the window destroyed (its SDL video
// shut down with it), no device chosen, nothing presented or queued, QuitRequested 0,
// and the settings, faults, message-box output and present hooks at their defaults.
// The show never calls it; a test calls it first so that it sees nothing an earlier
// test left behind.
void ResetDisplay();

// The surface as last flipped, kept by the headless and faulty backends; count is
// the number of frames presented so far (0 and no pixels on the screen backend).
struct PresentedFrame {
  const uint8_t* pixels;
  int32_t pitch;
  uint32_t width, height;
  uint8_t depth;
  uint64_t count;
};
PresentedFrame LastPresentedFrame();

// Where the 320 x 200 picture goes in an output of the given size: as large as fits
// with the 4:3 shape (each pixel 1.2 times as tall as wide), centred.
struct PictureRect {
  int x, y, width, height;
};
PictureRect FitPicture(int outputWidth, int outputHeight);

// The screen backend's whole output with the last frame drawn into it (scaled, with
// its borders) as 32-bit pixels, width x height of them; false on the other backends
// or when capacity (in pixels) is too small.
bool ReadScreen(uint32_t* pixels, int capacity, int* width, int* height);
