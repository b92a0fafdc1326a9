#pragma once
// How the process ends on every orderly path, and on the fatal failures of the
// window, display and sound layers (a message box, then status 0).
#include "base/window_handle.h"

// Flushes standard output and error, then ends the process at once with status.
// No destructors run: the sound threads may still be playing when the show ends.
[[noreturn]] void EndProgram(int status);

// Shows text in a message box with the default caption, then EndProgram(0).
[[noreturn]] void FailPlatform(WindowHandle owner, const char* text);

// EndProgram calls hook(status) instead of ending the process: tests catch the end
// this way, and the capture finishes its video. The hook must not return (it throws
// or ends the process itself); a null hook restores the real end.
void SetProgramEndHook(void (*hook)(int status));
