#pragma once
// The handles start-up keeps for the whole run: the window, given to presentation
// and message boxes, and the music, given to every music call and to the message
// pump, which stops the music when the window's quit message arrives.
#include <cstdint>

#include "base/window_handle.h"

extern WindowHandle MainWindow;
extern uint32_t MainMusic;
