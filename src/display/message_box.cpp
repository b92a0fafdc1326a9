#include "display/message_box.h"

#include <cstdio>

// Window-less form: the caption and text on standard error.
void ShowMessageBox(WindowHandle, const char* text, const char* caption, MessageIcon) {
  std::fprintf(stderr, "[%s] %s\n", caption != nullptr ? caption : "Error", text);
}
