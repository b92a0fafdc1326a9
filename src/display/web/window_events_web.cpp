// The window's events in a browser page: the page queues the keys pressed over it
// (Module.vesperKeys, as key codes of window_messages.h) and the show takes them in
// whenever it drains its messages.
#include <emscripten.h>

#include "display/window_events.h"
#include "display/window_messages.h"
#include "display/window_record.h"

namespace {
EM_JS(int, TakePageKey, (), {
  const keys = Module.vesperKeys;
  return keys && keys.length > 0 ? keys.shift() : -1;
});

EM_JS(void, QueuePageKey, (int key), {
  (Module.vesperKeys = Module.vesperKeys || []).push(key);
});

void Post(int key) {
  if (DemoWindow.alive) PostWindowMessage(&DemoWindow, MessageKeyDown, static_cast<uintptr_t>(key), 0);
}
}  // namespace

bool WindowEventsFlow() { return true; }

void TakeWindowEvents() {
  for (int key = TakePageKey(); key >= 0; key = TakePageKey()) Post(key);
}

bool WaitForWindowEvent() {
  for (;;) {
    const int key = TakePageKey();
    if (key >= 0) {
      Post(key);
      return true;
    }
    emscripten_sleep(10);
  }
}

bool InjectKeyPress(uintptr_t key) {
  QueuePageKey(static_cast<int>(key));
  return true;
}

bool InjectWindowClose() {
  if (!DemoWindow.alive) return false;
  return PostWindowMessage(&DemoWindow, MessageClose, 0, 0);
}
