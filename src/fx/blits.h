#pragma once
// Pictures and simple shapes drawn into the frame buffer: fades, brightening,
// colour-keyed text, lines and the smearing horizontal blur.
#include <cstdint>

#include "formats/picture.h"
#include "fx/pixel_forms.h"

// Each blit covers the picture's whole rectangle with pixel (i, j) landing on
// frame-buffer pixel (x + i, y + j); pixels that fall outside the frame buffer are dropped.

// Each colour channel becomes (source x brightness) >> 8, kept to 8 bits
// (so 255 gives 254); the fourth byte of the destination is kept.
void BlitScaled(const Picture& picture, int16_t x, int16_t y, uint16_t brightness);
// The same in a chosen form: one pixel, four (SSE2) or eight (AVX2) at a time.
void BlitScaledAs(PixelForm form, const Picture& picture, int16_t x, int16_t y, uint16_t brightness);
// Each colour channel becomes source + addend, at most 255; the fourth byte is kept.
void BlitAdditive(const Picture& picture, int16_t x, int16_t y, uint16_t addend);
// Copies every whole pixel that differs from key (all four bytes compared).
void BlitKeyed(const Picture& picture, int16_t x, int16_t y, uint32_t key);
// The same in a chosen form: one pixel, four (SSE2) or eight (AVX2) at a time.
void BlitKeyedAs(PixelForm form, const Picture& picture, int16_t x, int16_t y, uint32_t key);

// Pixels x to x + n - 1 of row y become value; the part past the row's end is dropped.
void HLine(uint16_t y, uint16_t x, uint16_t n, uint32_t value);

// One in-place pass over the frame as a single run of pixels: pixel n (1 to
// 63679) becomes the channel-wise (left + right) >> 1 with fourth byte 0, the
// left neighbour already blurred, so the picture smears to the right.
// Pixel 0 and the last row are left alone.
void BlurRows();
// The same as calling BlurRows passes times, computed in one sweep.
void BlurRowsRepeated(int passes);
// The same in a chosen form: passes one after another in plain chains, or up to 20
// at once in register lanes (SSE2; the AVX2 form moves the lanes in one step).
void BlurRowsRepeatedAs(PixelForm form, int passes);
