#pragma once
// The coarse grid behind the tunnel, warp and plane scenes: texture
// coordinates and a shade at every fourth pixel, filled by a producer and
// drawn by interpolating inside each 4 x 4 block.
#include <cstdint>

#include "formats/picture.h"
#include "fx/pixel_forms.h"

constexpr int WarpGridColumns = 81;  // grid point (i, j) belongs to screen pixel (4i, 4j)
constexpr int WarpGridRows = 51;

struct WarpCell {
  uint8_t u;       // texture column, wraps at 256
  uint8_t v;       // texture row, wraps at 256
  uint8_t shade;   // brightness factor, 255 is nearly 1.0
  uint8_t unused;  // never read or written
};

// Stored column by column: cell (i, j) is WarpGrid[i * WarpGridRows + j].
// Cells keep their values until a producer overwrites them.
extern WarpCell WarpGrid[WarpGridColumns * WarpGridRows];

inline WarpCell& WarpCellAt(int i, int j) { return WarpGrid[i * WarpGridRows + j]; }

// With d = a - b: 0 when |d| < 200, 255 (standing for -1) when d >= 200, 1 when d <= -200.
uint8_t WrapCorrection(uint8_t a, uint8_t b);

// Fills all 320 x 200 frame-buffer pixels (blue, green, red; the fourth byte is
// kept) from the grid and a texture of 256 x 256 pixels, read with a pitch of
// 256. A texture of any other size draws nothing.
void RenderWarpGrid(const Picture& texture);

// The same, one pixel and channel at a time as the steps are written out; the
// one above does four or eight pixels at once where the processor can.
void RenderWarpGridReadable(const Picture& texture);
// The same in a chosen form: four pixels at once (SSE2) or two blocks' rows of
// eight (AVX2); the one-at-a-time form is the one above.
void RenderWarpGridAs(PixelForm form, const Picture& texture);

// The frame FillFrame(0) and then RenderWarpGrid leave, in one pass: every pixel from
// the grid with a fourth byte 0 (with a texture of another size, a frame all 0).
void RenderWarpGridOverBlack(const Picture& texture);
void RenderWarpGridOverBlackAs(PixelForm form, const Picture& texture);
