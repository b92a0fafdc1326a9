#pragma once
// The show without a screen or a sound card, for the capture, the benchmark and
// the tests: the headless display at 32 bits, messages on standard error, and
// virtual time, so that every frame is made however long it takes.
#include "music/virtual_time.h"

// Call before RunShow. Virtual time starts, and each presented frame moves it on
// to the start of the next video frame.
void PrepareVirtualShow(const VirtualTimeSettings& settings);
// After a run that ended inside this process: the music stopped, virtual time
// ended, and every asset, counter and archive record released, so that the show
// can run again from the start.
void ForgetVirtualShow();
