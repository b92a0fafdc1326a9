#pragma once
// A 320 x 200 image turned about the screen centre and scaled, by inverse mapping.
#include <cstdint>

#include "fx/pixel_forms.h"

// Every screen pixel (x, y) looks up source pixel (u, v) with, for
// c = NegCosineTable[angle], s = SineTable[angle], dx = x - 160, dy = y - 100:
//   u = (c dx) div zoom + (s dy) div zoom + 160,  v = (c dy) div zoom - (s dx) div zoom + 100
// (div truncates towards zero). Where 0 < u < 320 and 0 < v < 200 the blue, green
// and red bytes are copied and the fourth byte kept; other pixels are untouched.
// A full turn is 256 angle steps; zoom 64 is the source's own size. Zoom 0
// has no meaning and draws nothing. source has 320 x 200 pixels, pitch 320.
void RotoZoom(const uint32_t* source, uint8_t angle, uint8_t zoom);
// The same in a chosen form: one pixel at a time, or eight of a row at once (AVX2;
// the SSE2 form is the one-at-a-time one).
void RotoZoomAs(PixelForm form, const uint32_t* source, uint8_t angle, uint8_t zoom);
