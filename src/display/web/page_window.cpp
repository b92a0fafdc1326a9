// The demo window in a browser page: the page's canvas. It is there as long as the
// page is, so opening and closing it only mark the record.
#include <emscripten.h>

#include "display/window_record.h"

WindowRecord DemoWindow = {nullptr, 0, false};

bool StartSdlVideo(const char*) { return true; }
void StopSdlVideo() {}
bool SdlVideoIsScreenless() { return false; }

bool CreateSdlWindow(WindowRecord* window, int, int, int, int, uint32_t) {
  window->sdlWindow = nullptr;
  window->sdlId = 1;
  window->alive = true;
  return true;
}

void DestroySdlWindow(WindowRecord* window) {
  window->sdlWindow = nullptr;
  window->sdlId = 0;
}

void HideMouseCursor() {
  EM_ASM({
    if (Module.vesperCanvas) Module.vesperCanvas.style.cursor = "none";
  });
}
