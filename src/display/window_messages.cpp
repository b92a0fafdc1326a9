#include "display/window_messages.h"

#include <SDL.h>

#include "display/display_device.h"
#include "display/window_record.h"

uint8_t QuitRequested = 0;

namespace {
constexpr uint32_t QueueSize = 256;
WindowMessage Queue[QueueSize];
uint32_t QueueHead = 0, QueueCount = 0;
bool QuitPosted = false;
int QuitCode = 0;

bool SdlEventsFlow() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

uintptr_t KeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_SPACE: return KeySpace;
    case SDLK_RETURN: return KeyReturn;
    case SDLK_BACKSPACE: return KeyBackspace;
    case SDLK_TAB: return KeyTab;
    default: break;
  }
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uintptr_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uintptr_t>(key);
  return KeyOther;
}

SDL_Keycode SdlKeyFor(uintptr_t key) {
  switch (key) {
    case KeyEscape: return SDLK_ESCAPE;
    case KeySpace: return SDLK_SPACE;
    case KeyReturn: return SDLK_RETURN;
    case KeyBackspace: return SDLK_BACKSPACE;
    case KeyTab: return SDLK_TAB;
    default: break;
  }
  if (key >= 'A' && key <= 'Z') return static_cast<SDL_Keycode>(SDLK_a + (key - 'A'));
  if (key >= '0' && key <= '9') return static_cast<SDL_Keycode>(key);
  return SDLK_F24;
}

// The demo window is the only one; events for anything else are dropped.
WindowHandle WindowFor(uint32_t sdlId) {
  if (!DemoWindow.alive) return nullptr;
  if (sdlId != 0 && sdlId != DemoWindow.sdlId) return nullptr;
  return &DemoWindow;
}

void TakeEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (WindowHandle window = WindowFor(event.key.windowID)) {
        PostWindowMessage(window, MessageKeyDown, KeyFor(event.key.keysym.sym), 0);
      }
      break;
    case SDL_MOUSEMOTION:
      if (WindowHandle window = WindowFor(event.motion.windowID)) PostWindowMessage(window, MessageSetCursor, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      if (WindowHandle window = WindowFor(event.window.windowID)) {
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostWindowMessage(window, MessageClose, 0, 0);
        if (event.window.event == SDL_WINDOWEVENT_ENTER) PostWindowMessage(window, MessageSetCursor, 0, 0);
      }
      break;
    case SDL_QUIT:
      // The window manager or a signal asks the program to end: close the window as Escape does.
      if (WindowHandle window = WindowFor(0)) PostWindowMessage(window, MessageClose, 0, 0);
      break;
    default:
      break;
  }
}

void TakeSdlEvents() {
  if (!SdlEventsFlow()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) TakeEvent(event);
}
}  // namespace

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (QueueCount == QueueSize) return false;
  Queue[(QueueHead + QueueCount) % QueueSize] = WindowMessage{window, message, wParam, lParam};
  ++QueueCount;
  return true;
}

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
  TakeSdlEvents();
  return QueueCount > 0 || QuitPosted;
}

int GetWindowMessage(WindowMessage* message) {
  for (;;) {
    TakeSdlEvents();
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
    if (!SdlEventsFlow()) return -1;
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) return -1;
    TakeEvent(event);
  }
}

void TranslateWindowMessage(const WindowMessage*) {}

intptr_t DispatchWindowMessage(const WindowMessage* message) {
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
  window->alive = false;
  WindowProc(window, MessageDestroy, 0, 0);
}

bool InjectKeyPress(uintptr_t key) {
  if (!SdlEventsFlow() || DemoWindow.sdlWindow == nullptr) return false;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = DemoWindow.sdlId;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = SdlKeyFor(key);
  event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
  if (SDL_PushEvent(&event) < 0) return false;
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return SDL_PushEvent(&event) >= 0;
}

bool InjectWindowClose() {
  if (!SdlEventsFlow() || DemoWindow.sdlWindow == nullptr) return false;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = DemoWindow.sdlId;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  return SDL_PushEvent(&event) >= 0;
}
