#pragma once
// The two ends of the show that the timeline takes itself; the third, the window's
// quit message, is PumpMessages'. Both exit with status 0.

// Escape was seen after a presented frame: end at once; the music is not stopped
// first, the end of the process silences it.
[[noreturn]] void EndShowAtOnce();

// The last scene is over: a black frame, the music stopped and released, one
// second of waiting, then the end.
[[noreturn]] void FinishShow();
