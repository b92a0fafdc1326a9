#pragma once
// Inside the display layer only: the operations a display backend offers, one for
// each step of opening the display and presenting a frame.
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
  bool (*create)();
  bool (*queryInterface)();
  bool (*setCooperativeLevel)(WindowRecord* window);
  bool (*setDisplayMode)(uint16_t width, uint16_t height, uint8_t bitsPerPixel);
  void (*getDisplayMode)(uint32_t* red, uint32_t* green, uint32_t* blue);
  bool (*createSurface)();
  bool (*getAttachedSurface)();
  bool (*lock)(SurfaceLock* lock);
  bool (*unlock)();
  bool (*flip)();
};

extern const DisplayDevice ScreenDevice;
extern const DisplayDevice HeadlessDevice;
extern const DisplayDevice FaultyDevice;

// The backend chosen by the settings, fixed when OpenDisplay starts.
const DisplayDevice& ActiveDisplayDevice();
// True when the display was opened on a real screen (message boxes may use it).
bool DisplayOnRealScreen();
