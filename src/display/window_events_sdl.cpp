// The window's events from SDL: key presses, the mouse over the window and the window
// manager's close requests become messages in the window's queue.
#include <SDL.h>

#include "display/window_events.h"
#include "display/window_messages.h"
#include "display/window_record.h"

namespace {
// Asks whether SDL's video subsystem is up, since that is what delivers keyboard, mouse and window
// events.
bool SdlEventsFlow() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Turns an SDL key code into the code carried by MessageKeyDown. SDL names letters by their
// lower-case characters, so SDLK_c (99) is 2 past SDLK_a and becomes 'A' + 2 = 67, which is 'C'.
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
  // SDL's digit codes already are the characters '0' to '9', so they pass unchanged.
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uintptr_t>(key);
  return KeyOther;
}

// The inverse of KeyFor, for injected presses. A code it does not know, a lower-case 'a' included,
// becomes F24, which KeyFor turns into KeyOther on the way back.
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
  // An id of 0 skips the comparison; the SDL_QUIT case relies on this, as that event names no
  // window.
  if (sdlId != 0 && sdlId != DemoWindow.sdlId) return nullptr;
  return &DemoWindow;
}

void TakeEvent(const SDL_Event& event) {
  switch (event.type) {
    // Only presses are taken. The matching SDL_KEYUP falls to the default case and leaves no
    // message.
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
        // Entering the window asks for the cursor to be hidden again even before the mouse moves
        // inside it.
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
}  // namespace

bool WindowEventsFlow() { return SdlEventsFlow(); }

void TakeWindowEvents() {
  if (!SdlEventsFlow()) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) TakeEvent(event);
}

// True means that an event was taken, not that a message was queued: TakeEvent may ignore it.
// GetWindowMessage therefore looks at the queue again after each wait.
bool WaitForWindowEvent() {
  SDL_Event event;
  if (SDL_WaitEvent(&event) == 0) return false;
  TakeEvent(event);
  return true;
}

// The press goes through SDL's own queue, so it comes back through TakeEvent like a real one.
bool InjectKeyPress(uintptr_t key) {
  if (!SdlEventsFlow() || DemoWindow.sdlWindow == nullptr) return false;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  // WindowFor compares this id with the record's, so the event has to carry it.
  event.key.windowID = DemoWindow.sdlId;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = SdlKeyFor(key);
  event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
  if (SDL_PushEvent(&event) < 0) return false;
  // The same event is pushed a second time as the release; SDL copies it on each push.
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
  // SDL_PushEvent is negative only on an error; an event dropped by a filter gives 0 and counts as
  // success here.
  return SDL_PushEvent(&event) >= 0;
}
