#pragma once
// The window's message queue and window procedure. Keyboard and window-manager
// events of SDL are fed into our own queue, so the program drains it and closes
// the window the way a desktop window's messages flow: Escape posts a close
// request, the close destroys the window, the destruction posts the quit message.
#include <cstdint>

#include "base/window_handle.h"

constexpr uint32_t MessageDestroy = 0x0002;
constexpr uint32_t MessageClose = 0x0010;
constexpr uint32_t MessageQuit = 0x0012;
constexpr uint32_t MessageSetCursor = 0x0020;
constexpr uint32_t MessageKeyDown = 0x0100;

// Key codes carried in wParam of MessageKeyDown: letters and digits as their
// upper-case characters, and these.
constexpr uintptr_t KeyBackspace = 8, KeyTab = 9, KeyReturn = 13, KeyEscape = 27, KeySpace = 32;
constexpr uintptr_t KeyOther = 0xFF;

struct WindowMessage {
  WindowHandle window;  // null for the quit message
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// 0 at start; set to 1 by Escape and never cleared. The timeline reads it after each frame.
extern uint8_t QuitRequested;

// True when a message waits; takes in pending SDL events first. Never blocks.
bool PeekWindowMessage();
// Removes the next message. Returns 0 for the quit message, 1 for any other, -1 when
// nothing can ever arrive (no SDL video). Waits for an SDL event when the queue is empty.
int GetWindowMessage(WindowMessage* message);
// Keyboard translation; key presses carry everything the program needs, so nothing is added.
void TranslateWindowMessage(const WindowMessage* message);
// Hands the message to the window procedure of a live window; returns its result.
intptr_t DispatchWindowMessage(const WindowMessage* message);

// Appends a message to the queue; false when the queue is full.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Marks the quit message, which comes after every message already queued.
void PostQuitMessage(int exitCode);

// The demo window's procedure: Escape sets QuitRequested and posts a close request,
// the destruction posts the quit message, a cursor request hides the cursor again.
intptr_t WindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// What every other message gets: a close request destroys the window.
intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Destroys the window (and what is drawn into it) and sends it MessageDestroy.
void DestroyDemoWindow(WindowHandle window);
bool IsWindowAlive(WindowHandle window);

// An empty queue, no quit message posted and QuitRequested 0 (part of ResetDisplay).
void ResetWindowMessages();

// Real SDL events, as a keyboard or a window manager would send them: a press and
// release of key, and a close request for the demo window. False without an SDL window.
bool InjectKeyPress(uintptr_t key);
bool InjectWindowClose();
