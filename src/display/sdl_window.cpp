#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "display/display_settings.h"
#include "display/window_record.h"

static_assert(WindowShownFlag == SDL_WINDOW_SHOWN);

WindowRecord DemoWindow = {nullptr, 0, false};

bool StartSdlVideo(const char* driver) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // SDL takes the window class from the environment when video starts; a class the
  // user set there stays.
  if (const char* windowClass = CurrentDisplaySettings().windowClass) {
    setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass, 0);
  }
  // The environment's choice of driver must not override the one a backend needs.
  if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (driver != nullptr) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started) WatchDisplayConnection();
  return started;
}

void StopSdlVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlVideoIsScreenless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // With no display SDL starts silently on these, and a show on them would be invisible.
  return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool CreateSdlWindow(WindowRecord* window, int x, int y, int width, int height, uint32_t sdlFlags) {
  const DisplaySettings& settings = CurrentDisplaySettings();
  SDL_Window* made =
      SDL_CreateWindow(settings.title != nullptr ? settings.title : "", x, y, width, height, sdlFlags);
  if (made == nullptr) return false;
  if (settings.iconRgba != nullptr && settings.iconSize > 0) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(settings.iconRgba), settings.iconSize,
                                                           settings.iconSize, 32, settings.iconSize * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
      SDL_SetWindowIcon(made, icon);
      SDL_FreeSurface(icon);
    }
  }
  window->sdlWindow = made;
  window->sdlId = SDL_GetWindowID(made);
  window->alive = true;
  return true;
}

void DestroySdlWindow(WindowRecord* window) {
  if (window->sdlWindow != nullptr) SDL_DestroyWindow(window->sdlWindow);
  window->sdlWindow = nullptr;
  window->sdlId = 0;
}

void HideMouseCursor() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_DISABLE);
}
