#pragma once
// How long the loaded module plays before it reaches a pattern order, for tools
// that show how far a run has got (the capture of the show).
#include <cstdint>

// Seconds from the start of the music to the first row of order; the song's whole
// length when it ends without getting there; a negative value with no module loaded.
double MusicSecondsToOrder(uint32_t order);
