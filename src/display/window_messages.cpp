/*
 * Keeps the messages of the demo window in a fixed ring and runs the window procedure on them.
 * GetWindowMessage first moves waiting events into the ring, then hands out the oldest message,
 * and reports the posted quit only once the ring is empty. Closing runs in steps: Escape posts
 * MessageClose, its default handling destroys the window, and the destruction posts the quit. The
 * ring and the quit flag are state shared by the whole program until ResetWindowMessages clears
 * them.
 */
#include "display/window_messages.h"

#include "display/display_device.h"
#include "display/window_events.h"
#include "display/window_record.h"

uint8_t QuitRequested = 0;

namespace {
constexpr uint32_t QueueSize = 256;
WindowMessage Queue[QueueSize];
// The waiting messages are the QueueCount entries from QueueHead on, wrapping at the end of the
// array.
uint32_t QueueHead = 0, QueueCount = 0;
bool QuitPosted = false;
int QuitCode = 0;
}  // namespace

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (QueueCount == QueueSize) return false;
  // With QueueHead 250 and QueueCount 10 the new message goes to slot 260 % 256 = 4.
  Queue[(QueueHead + QueueCount) % QueueSize] = WindowMessage{window, message, wParam, lParam};
  ++QueueCount;
  return true;
}

// Quit is a flag outside the ring, so a full ring cannot lose it, and posting it twice before it
// is taken yields one quit message.
void PostQuitMessage(int exitCode) {
  QuitPosted = true;
  QuitCode = exitCode;
}

void ResetWindowMessages() {
  QueueHead = 0;
  QueueCount = 0;
  QuitPosted = false;
  QuitCode = 0;
  QuitRequested = 0;
}

bool PeekWindowMessage() {
  TakeWindowEvents();
  return QueueCount > 0 || QuitPosted;
}

int GetWindowMessage(WindowMessage* message) {
  for (;;) {
    TakeWindowEvents();
    if (QueueCount > 0) {
      *message = Queue[QueueHead];
      QueueHead = (QueueHead + 1) % QueueSize;
      --QueueCount;
      return 1;
    }
    if (QuitPosted) {
      QuitPosted = false;
      *message = WindowMessage{nullptr, MessageQuit, static_cast<uintptr_t>(QuitCode), 0};
      return 0;
    }
    // After a wait the loop starts over, because the event taken may not have produced a message.
    if (!WindowEventsFlow() || !WaitForWindowEvent()) return -1;
  }
}

void TranslateWindowMessage(const WindowMessage*) {}

intptr_t DispatchWindowMessage(const WindowMessage* message) {
  // Messages still queued when their window was destroyed are dropped here.
  if (!IsWindowAlive(message->window)) return 0;
  return WindowProc(message->window, message->message, message->wParam, message->lParam);
}

intptr_t WindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case MessageDestroy:
      PostQuitMessage(0);
      return 0;
    case MessageSetCursor:
      HideMouseCursor();
      return 0;
    case MessageKeyDown:
      if (wParam == KeyEscape) {
        QuitRequested = 1;
        PostWindowMessage(window, MessageClose, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t) {
  if (message == MessageClose) DestroyDemoWindow(window);
  return 0;
}

bool IsWindowAlive(WindowHandle window) { return window != nullptr && window->alive; }

void DestroyDemoWindow(WindowHandle window) {
  if (!IsWindowAlive(window)) return;
  const DisplayDevice& device = ActiveDisplayDevice();
  if (device.destroyWindow != nullptr) {
    device.destroyWindow(window);
  } else {
    DestroySdlWindow(window);
  }
  // The record is marked dead before MessageDestroy is sent, so a further destroy request returns
  // at once. WindowProc is called directly because DispatchWindowMessage would refuse a dead
  // window.
  window->alive = false;
  WindowProc(window, MessageDestroy, 0, 0);
}
