/*
 * Shows a message in an SDL box where a display is expected, and otherwise passes it to
 * PrintMessage.
 */
#include "display/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "display/display_device.h"

namespace {
MessageBoxOutput Output = MessageBoxOutput::Automatic;

bool EnvironmentNamesDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset.
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

bool RealBoxWanted() {
  if (Output != MessageBoxOutput::Automatic) return false;
  // Once a device has a createWindow, the display's state decides; the environment matters only
  // before that.
  if (ActiveDisplayDevice().createWindow != nullptr) return DisplayOnRealScreen();
  return EnvironmentNamesDisplay();
}
}  // namespace

void SetMessageBoxOutput(MessageBoxOutput output) { Output = output; }

void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon) {
  const char* title = caption != nullptr ? caption : "Error";
  if (RealBoxWanted()) {
    const Uint32 flags = icon == MessageIcon::Information ? SDL_MESSAGEBOX_INFORMATION : 0;
    // A null owner, or one no longer alive, gives a box without a parent.
    SDL_Window* parent = owner != nullptr && owner->alive ? owner->sdlWindow : nullptr;
    // If SDL cannot show the box, control falls through so the text is still printed.
    if (SDL_ShowSimpleMessageBox(flags, title, text, parent) == 0) return;
  }
  PrintMessage(owner, text, title, icon);
}

void UseMessageBoxes() { SetMessageHandler(ShowMessageBox); }
