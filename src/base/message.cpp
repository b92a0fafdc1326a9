/*
 * Sends ShowMessage through one replaceable function pointer, Handler; while that is null the
 * message falls back to PrintMessage, which flushes its line at once.
 */
#include "base/message.h"

#include <cstdio>

namespace {
MessageHandler Handler = nullptr;
}

void SetMessageHandler(MessageHandler handler) { Handler = handler; }

void PrintMessage(WindowHandle, const char* text, const char* caption, MessageIcon) {
  std::fprintf(stderr, "[%s] %s\n", caption != nullptr ? caption : "Error", text);
  std::fflush(stderr);
}

void ShowMessage(WindowHandle owner, const char* text, const char* caption, MessageIcon icon) {
  (Handler != nullptr ? Handler : PrintMessage)(owner, text, caption, icon);
}
