#pragma once
// How the display is backed. Set before OpenDisplay; the defaults are the show's
// own: full screen on the desktop through SDL.
#include <cstdint>

enum class DisplayBackend {
  Screen,    // an SDL window on a real display, the picture scaled to fit
  Headless,  // no display needed: a surface in memory that keeps the last frame
  Faulty,    // the headless surface, with any step made to fail (tests)
};

struct DisplaySettings {
  DisplayBackend backend = DisplayBackend::Screen;
  // Screen: a resizable window instead of the full-screen one.
  bool windowed = false;
  // Screen: force the granted depth to 32, 24, 16 (5-6-5) or 15 (5-5-5); 0 takes the first granted.
  // Headless and Faulty: the depth the surface grants (0 means 32).
  uint8_t depth = 0;
  // Screen: also accept SDL's offscreen and dummy video drivers, which show nothing.
  bool acceptScreenlessDriver = false;
  // Headless and Faulty: bytes from one surface row to the next (0: exactly one row of pixels).
  int32_t headlessPitch = 0;
  // Screen: the window's title; its class (X11's WM_CLASS, Wayland's app id), which a
  // desktop matches to the menu entry (null: SDL's own); its icon, iconSize x iconSize
  // pixels of 4 bytes red, green, blue, alpha (null: none).
  const char* title = "Vesper";
  const char* windowClass = nullptr;
  const uint8_t* iconRgba = nullptr;
  int iconSize = 0;
};

void SetDisplaySettings(const DisplaySettings& settings);
const DisplaySettings& CurrentDisplaySettings();

// The steps of opening the display and presenting a frame, for the faulty backend.
enum class DisplayStep : uint8_t {
  CreateWindow, OpenRenderer, CheckRenderer, GoFullScreen, MakeSurface32, MakeSurface24,
  MakeSurface16, ShowBlack, CheckSurface, LockSurface, UnlockSurface, ShowSurface,
};

struct DisplayFaults {
  uint32_t failing = 0;  // bit (1 << step) for every step that fails
  // The masks the 16-bit mode reports; all zero: those of the granted depth.
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

constexpr uint32_t FaultAt(DisplayStep step) { return 1u << static_cast<uint32_t>(step); }
void SetDisplayFaults(const DisplayFaults& faults);
