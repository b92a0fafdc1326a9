// The display on a real screen through SDL: a window at the desktop's size made
// full-screen (or a resizable window), a streaming texture in the granted format,
// and each frame scaled to fit with black borders, nearest-neighbour, with vsync.
#include <SDL.h>

#include "display/display.h"
#include "display/display_device.h"
#include "display/display_settings.h"

namespace {
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
Uint32 TextureFormat = SDL_PIXELFORMAT_UNKNOWN;

bool CreateWindow(WindowRecord* window) {
  const DisplaySettings& settings = CurrentDisplaySettings();
  if (!StartSdlVideo(nullptr)) return false;
  if (SdlVideoIsScreenless() && !settings.acceptScreenlessDriver) return false;
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
    desktop.w = 640;
    desktop.h = 480;
  }
  bool made;
  if (settings.windowed) {
    // The largest whole multiple of 320 x 240 that leaves room around it on the desktop.
    int scale = desktop.w * 9 / 10 / 320;
    if (desktop.h * 9 / 10 / 240 < scale) scale = desktop.h * 9 / 10 / 240;
    if (scale < 1) scale = 1;
    made = CreateSdlWindow(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                           SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  } else {
    // Created at the desktop's size: without a window manager, full-screen-desktop
    // keeps a window at the size it was created with.
    made = CreateSdlWindow(window, 0, 0, desktop.w, desktop.h, SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS);
  }
  if (!made) return false;
  SDL_ShowWindow(window->sdlWindow);
  SDL_RaiseWindow(window->sdlWindow);
  HideMouseCursor();
  return true;
}

void DestroyWindow(WindowRecord* window) {
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
  Texture = nullptr;
  Renderer = nullptr;
  DestroySdlWindow(window);
}

bool OpenRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Renderer = SDL_CreateRenderer(DemoWindow.sdlWindow, -1, SDL_RENDERER_PRESENTVSYNC);
  if (Renderer == nullptr) Renderer = SDL_CreateRenderer(DemoWindow.sdlWindow, -1, 0);
  return Renderer != nullptr;
}

bool CheckRenderer() {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(Renderer, &info) == 0;
}

bool GoFullScreen(WindowRecord* window) {
  if (CurrentDisplaySettings().windowed) return true;
  return SDL_SetWindowFullscreen(window->sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// A mode is a streaming texture of the depth's format; a forced depth refuses the others.
bool MakeSurface(uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  const uint8_t forced = CurrentDisplaySettings().depth;
  if (forced != 0 && bitsPerPixel != (forced == 15 ? 16 : forced)) return false;
  Uint32 format;
  switch (bitsPerPixel) {
    case 32: format = SDL_PIXELFORMAT_XRGB8888; break;  // the frame buffer's own byte order
    case 24: format = SDL_PIXELFORMAT_BGR24; break;     // bytes blue, green, red
    case 16: format = forced == 15 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565; break;
    default: return false;
  }
  SDL_Texture* made = SDL_CreateTexture(Renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (made == nullptr) return false;
  SDL_SetTextureScaleMode(made, SDL_ScaleModeNearest);
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  Texture = made;
  TextureFormat = format;
  return true;
}

void SurfaceMasks(uint32_t* red, uint32_t* green, uint32_t* blue) {
  int bits = 0;
  Uint32 alpha = 0;
  SDL_PixelFormatEnumToMasks(TextureFormat, &bits, red, green, blue, &alpha);
}

bool DrawPicture() {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(Renderer, &width, &height) != 0) return false;
  const PictureRect fit = FitPicture(width, height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  if (SDL_RenderClear(Renderer) != 0) return false;
  return SDL_RenderCopy(Renderer, Texture, nullptr, &target) == 0;
}

bool ShowBlack() {
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  if (SDL_RenderClear(Renderer) != 0) return false;
  SDL_RenderPresent(Renderer);
  return true;
}

bool CheckSurface() { return Texture != nullptr; }

bool LockSurface(SurfaceLock* lock) {
  if (Texture == nullptr) return false;
  void* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  if (SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) return false;
  SDL_QueryTexture(Texture, nullptr, nullptr, &width, &height);
  *lock = SurfaceLock{static_cast<uint8_t*>(pixels), pitch, static_cast<uint32_t>(width),
                      static_cast<uint32_t>(height)};
  return true;
}

bool UnlockSurface() {
  SDL_UnlockTexture(Texture);
  return true;
}

bool ShowSurface() {
  if (!DrawPicture()) return false;
  SDL_RenderPresent(Renderer);
  return true;
}
}  // namespace

// A flip on the desktop returns once the renderer has taken the frame (at the retrace,
// where the driver waits for it, or a tick of ours): it shows then.
int64_t ScreenShowsPresentAt(int64_t presentedNanos) { return presentedNanos; }

// SDL's present has handed the frame on by the time it returns: nothing can take its place.
bool ScreenLetsNextFrameTakeOver() { return false; }

// A flip waits for the retrace itself (or is paced by our ticks): no present is moved.
int64_t ScreenPresentInTimeFor(int64_t dueNanos) { return dueNanos; }

int ScreenRefreshToPace() {
  if (Renderer == nullptr || !DisplayOnRealScreen()) return 0;
  SDL_DisplayMode mode{};
  const int hz = SDL_GetWindowDisplayMode(DemoWindow.sdlWindow, &mode) == 0 ? mode.refresh_rate : 0;
  return hz > 0 ? hz : 60;
}

bool ReadScreen(uint32_t* pixels, int capacity, int* width, int* height) {
  if (Renderer == nullptr || Texture == nullptr) return false;
  if (SDL_GetRendererOutputSize(Renderer, width, height) != 0) return false;
  if (*width * *height > capacity || !DrawPicture()) return false;
  return SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_XRGB8888, pixels, *width * 4) == 0;
}

const DisplayDevice ScreenDevice = {
    CreateWindow, DestroyWindow, OpenRenderer, CheckRenderer, GoFullScreen, MakeSurface, SurfaceMasks,
    ShowBlack, CheckSurface, LockSurface, UnlockSurface, ShowSurface,
};
