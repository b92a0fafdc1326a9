#pragma once
// The demo window as the rest of the program sees it: an opaque handle kept by
// start-up and passed to presentation, to the music player and to message boxes.
struct WindowRecord;
using WindowHandle = WindowRecord*;
