#pragma once
// Rings and spokes round four moving centres: the summed distances pick the
// texture column, the summed directions the texture row.
#include <cstdint>

#include "formats/picture.h"
#include "fx/pixel_forms.h"

// A point (x, y) acts as a centre at screen position (320 - x, 200 - y).
// x may be 0 to 255; y at most 200 (a larger y is taken as 200).
struct PolarPoint {
  uint8_t x;
  uint8_t y;
};

// Every frame-buffer pixel (x, y), all four bytes, becomes the texel at column
// (sum of the four PolarTable distances at (x + px, y + py) + offset) mod 256
// and row (sum of the four angle bytes) mod 256. The texture is read with a
// pitch of 256 and must be 256 x 256 pixels; one of any other size draws nothing.
void PolarPattern(const PolarPoint points[4], uint8_t offset, const Picture& texture);
// Whether PolarPattern draws with texture (and then writes every byte of the frame).
bool PolarPatternDraws(const Picture& texture);
// The same in a chosen form: one pixel at a time, or eight pixels of each of four
// columns (SSE2) or eight columns (AVX2) at once.
void PolarPatternAs(PixelForm form, const PolarPoint points[4], uint8_t offset, const Picture& texture);
