#include <SDL.h>

#include <cstring>

#include "display/window_record.h"

static_assert(WindowShownFlag == SDL_WINDOW_SHOWN);

WindowRecord DemoWindow = {nullptr, 0, false};

bool StartSdlVideo(const char* driver) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // The environment's choice of driver must not override the one a backend needs.
  if (driver != nullptr) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (driver != nullptr) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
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
  SDL_Window* made = SDL_CreateWindow("Window title", x, y, width, height, sdlFlags);
  if (made == nullptr) return false;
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
