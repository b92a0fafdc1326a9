#pragma once
// The one way any part of the program shows a message to the person at the
// screen. The display installs its message box here when the show starts;
// until then, and in every tool and test, a message is one line on standard
// error, "[caption] text", and nothing waits for a click.
#include "base/window_handle.h"

enum class MessageIcon { None, Information };

// owner may be null (no owner window); a null caption means the default caption "Error".
void ShowMessage(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);

using MessageHandler = void (*)(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);
// Installs where messages go; null restores standard error.
void SetMessageHandler(MessageHandler handler);
// The standard-error form: "[caption] text".
void PrintMessage(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);
