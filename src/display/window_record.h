#pragma once
// Inside the display layer only: what a window handle points at.
#include <cstdint>

struct SDL_Window;

struct WindowRecord {
  SDL_Window* sdlWindow;  // null when the backend runs without an SDL window
  uint32_t sdlId;
  bool alive;
};

// The one demo window of the program.
extern WindowRecord DemoWindow;

// SDL video set up on one driver ("offscreen", ...) or, with null, on the first that works.
bool StartSdlVideo(const char* driver);
// Shuts SDL video (and its events) down, so that the next start may pick another driver.
void StopSdlVideo();
// True when SDL video runs on a driver that shows nothing (offscreen, dummy).
bool SdlVideoIsScreenless();
// An SDL window for the record; false when SDL refuses.
// The flag that asks for a shown window (SDL's own value, checked where SDL is at hand).
constexpr uint32_t WindowShownFlag = 0x00000004;
bool CreateSdlWindow(WindowRecord* window, int x, int y, int width, int height, uint32_t sdlFlags);
void DestroySdlWindow(WindowRecord* window);
void HideMouseCursor();
// Once SDL video runs on an X server: a connection to it that breaks ends the program
// as a lost surface does ("Lock FAILED"), through EndProgram, instead of Xlib's exit().
void WatchDisplayConnection();
// True once the connection to the display broke: nothing may be shown on it any more.
bool DisplayConnectionLost();
void ResetDisplayConnection();
