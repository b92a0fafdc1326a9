// The connection to the X server, watched: when the display goes away (its server
// stopped, a remote or nested display closed) Xlib's own handler would print a line
// and call exit(), running the destructors of a program whose sound thread still
// plays. The show ends instead as a lost surface does, through its one end path.
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "base/program_end.h"
#include "display/display_device.h"
#include "display/window_record.h"

namespace {
bool Lost = false;

// Xlib calls this from inside the call that found the connection broken; it must not
// return, and nothing may talk to the display any more.
int ConnectionLost(Display* display) {
  Lost = true;
  DemoWindow.alive = false;
  std::fprintf(stderr, "vesper: the connection to the display %s was lost\n",
               display != nullptr ? DisplayString(display) : "");
  // The next lock of the surface would fail: the show ends as that failure ends it.
  FailPlatform(nullptr, "Lock FAILED");
}
}  // namespace

void WatchDisplayConnection() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // Installed after SDL has started, so that ours is the one Xlib calls.
  XSetIOErrorHandler(ConnectionLost);
}

bool DisplayConnectionLost() { return Lost; }

void ResetDisplayConnection() { Lost = false; }
