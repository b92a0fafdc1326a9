#pragma once
// Two moving sets of rings (or bands) combined by exclusive-or into a mask
// that inverts the colours of a full-screen picture.
#include <cstdint>

#include "fx/pixel_forms.h"

// 320 x 200 bytes, index y x 320 + x; rewritten completely by every RingInterference.
extern uint8_t InterferenceMask[320 * 200];

// mask(x, y) = (table(|x - x1|, |y - y1|) & 15) ^ (table(|x - x2|, |y - y2|) & 15),
// table being RingTable or BandTable (index dy x 320 + dx). Centres lie on the
// screen (x below 320, y below 200); a coordinate beyond is taken as the last column or row.
void RingInterference(const uint8_t* table, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// The same in a chosen form: a byte at a time, or 32 at once (AVX2; the SSE2 form is
// the byte-at-a-time one).
void RingInterferenceAs(PixelForm form, const uint8_t* table, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);

enum class MaskSense {
  InvertWhereSet,    // invert pixels whose mask byte is not 0
  InvertWhereClear,  // invert pixels whose mask byte is 0
};

// Every frame-buffer pixel n := source pixel n, with all 32 bits inverted
// where the mask selects it under sense. source has 320 x 200 pixels.
void InvertByMask(const uint32_t* source, MaskSense sense);
// The same in a chosen form: a pixel at a time, or eight at once (AVX2).
void InvertByMaskAs(PixelForm form, const uint32_t* source, MaskSense sense);
