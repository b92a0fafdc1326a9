#pragma once
// A message box with one OK button. Where there is no display, the caption and
// text go to standard error instead and nothing blocks.
#include "base/message.h"

// owner may be null (no owner window); a null caption means the default caption "Error".
// On standard error the line reads "[caption] text".
void ShowMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);

// Where message boxes go. Automatic: a real box when the demo window is open on a
// real display, or, before it opens, when the environment names an X or Wayland
// display; standard error otherwise. Tests and tools pin standard error.
enum class MessageBoxOutput { Automatic, StandardError };
void SetMessageBoxOutput(MessageBoxOutput output);

// Sends every message of the program through ShowMessageBox (the show does this first).
void UseMessageBoxes();
