#pragma once
// How far a capture has got: on a terminal one line on standard error updated in
// place (share of the show done, speed as a multiple of real time, time left); a
// plain line every 10 seconds of show when the output is not a terminal.
#include <cstdint>

// Starts the wall clock. The show's length is worked out from the module once it is loaded.
void StartProgress(uint32_t framesPerSecond);
// With virtual time at audioFrame (44100 a second), after a presented frame.
void UpdateProgress(uint64_t audioFrame);
// Ends the line being updated, so that the next message starts on a line of its own.
void EndProgressLine();
// Seconds of wall clock since StartProgress.
double ProgressWallSeconds();
