#pragma once
// How the process ends on every orderly path, and on the fatal failures of the
// window, display and sound layers (a message box, then status 0).
#include "base/window_handle.h"

// The one end of the program: runs the end steps registered with AtProgramEnd (the sound
// stopped and its threads joined, the frame log closed, the run's temporary files
// removed), then the end hook if one is set, flushes standard output and error, and
// ends the process at once with status. No destructors run.
[[noreturn]] void EndProgram(int status);

// A step EndProgram runs first, before anything else of the end: the latest added
// first, each added once, up to eight. A layer that starts threads adds the step that
// stops them; whatever must be finished or removed at the end adds its own.
void AtProgramEnd(void (*step)());

// Shows text in a message box with the default caption, then EndProgram(0).
[[noreturn]] void FailPlatform(WindowHandle owner, const char* text);

// EndProgram calls hook(status) instead of ending the process: tests catch the end
// this way, and the capture finishes its video. The hook must not return (it throws
// or ends the process itself); a null hook restores the real end.
void SetProgramEndHook(void (*hook)(int status));
