#pragma once
// The show without a screen or a sound card, for the capture, the benchmark and
// the tests: the headless display at 32 bits, messages on standard error, and
// virtual time, so that every frame is made however long it takes.
#include "music/virtual_time.h"

// Call before RunShow. Virtual time starts, and presenting moves it as a flipping
// display would, with each video frame start a retrace: a present first waits until
// the previous frame's flip has happened, then queues its own flip, which shows the
// frame from the first video frame start after it, and returns at once.
void PrepareVirtualShow(const VirtualTimeSettings& settings);
// After a run that ended inside this process: the music stopped, virtual time
// ended, and every asset, counter and archive record released, so that the show
// can run again from the start.
void ForgetVirtualShow();
