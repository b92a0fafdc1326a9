// Message boxes in a browser page: the text goes on the page (Module.vesperMessage)
// and to the console, and nothing waits for a click.
#include <emscripten.h>

#include "display/message_box.h"

namespace {
EM_JS(void, ShowOnPage, (const char* text, const char* caption), {
  if (Module.vesperMessage) Module.vesperMessage(UTF8ToString(text), UTF8ToString(caption));
});
}  // namespace

// A page never blocks on a message, so every output shows it on the page as well.
void SetMessageBoxOutput(MessageBoxOutput) {}

void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon) {
  const char* title = caption != nullptr ? caption : "Error";
  ShowOnPage(text, title);
  PrintMessage(owner, text, title, icon);
}

void UseMessageBoxes() { SetMessageHandler(ShowMessageBox); }
