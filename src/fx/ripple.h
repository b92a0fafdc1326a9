#pragma once
// A full-screen picture seen through rippled glass, drawn into the work buffer.
#include <cstdint>

#include "fx/pixel_forms.h"

// With s = WaveTable[c] and W(m) = WaveTable[(m >> 4) mod 256], the height field is
// H(x, y) = (W((x - a) s) + W((y - b) s)) >> 1, and work-buffer pixel (x, y),
// for x below 319 and y below 199, becomes source pixel
//   (H(x + 1, y) - H(x, y) + x, H(x, y + 1) - H(x, y) + y),
// a coordinate below 0 wrapped by adding 319 (columns) or 199 (rows) as often
// as needed, one past the last column or row taken modulo 319 or 199.
// Column 319 and row 199 of the work buffer are left as they were.
// source has 320 x 200 pixels, pitch 320.
void RippleDistort(const uint32_t* source, uint8_t a, uint8_t b, uint8_t c);
// The same in a chosen form: one pixel at a time, or eight of a row at once (AVX2;
// the SSE2 form is the one-at-a-time one).
void RippleDistortAs(PixelForm form, const uint32_t* source, uint8_t a, uint8_t b, uint8_t c);
