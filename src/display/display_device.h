#pragma once
// Inside the display layer only: the operations a display backend offers, one for
// each step of opening the display and presenting a frame, in the order they run.
#include <cstdint>

#include "display/window_record.h"

struct SurfaceLock {
  uint8_t* pixels;
  int32_t pitch;
  uint32_t width, height;
};

struct DisplayDevice {
  bool (*createWindow)(WindowRecord* window);  // create, show, focus, hide the cursor
  void (*destroyWindow)(WindowRecord* window);
  bool (*openRenderer)();                       // what draws into the window
  bool (*checkRenderer)();                      // the renderer answers
  bool (*goFullScreen)(WindowRecord* window);   // unless a window was asked for
  // A surface of width x height in the format of bitsPerPixel (32, 24 or 16); false
  // when the backend does not grant that depth.
  bool (*makeSurface)(uint16_t width, uint16_t height, uint8_t bitsPerPixel);
  void (*surfaceMasks)(uint32_t* red, uint32_t* green, uint32_t* blue);  // of the surface made
  bool (*showBlack)();     // the window black until the first frame
  bool (*checkSurface)();  // the surface is there to be drawn into
  bool (*lockSurface)(SurfaceLock* lock);
  bool (*unlockSurface)();
  bool (*showSurface)();   // puts the surface on the screen, at the next refresh where the screen waits for it
};

extern const DisplayDevice ScreenDevice;
extern const DisplayDevice HeadlessDevice;
extern const DisplayDevice FaultyDevice;

// The backend chosen by the settings, fixed when OpenDisplay starts.
const DisplayDevice& ActiveDisplayDevice();
// True when the display was opened on a real screen (message boxes may use it).
bool DisplayOnRealScreen();
