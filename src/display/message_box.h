#pragma once
// A message box with one OK button. Where there is no display, the caption and
// text go to standard error instead and nothing blocks.
#include "display/window_handle.h"

enum class MessageIcon { None, Information };

// owner may be null (no owner window); a null caption means the default caption.
void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);
