#include "fx/warp_grid.h"

#include "base/frame_buffer.h"

WarpCell WarpGrid[WarpGridColumns * WarpGridRows];

uint8_t WrapCorrection(uint8_t a, uint8_t b) {
  const int d = a - b;
  if (d >= 200) return 255;
  if (d <= -200) return 1;
  return 0;
}

namespace {

// One channel (u, v or shade) of a block in fixed point with 8 fractional bits.
struct BlockChannel {
  int32_t left;    // value at the start of the current block row
  int32_t down;    // subtracted from left after each block row
  int32_t across;  // added from pixel to pixel along a row
};

// A block is mapped as the parallelogram spanned by TL's right and lower
// neighbours. A pair of values 200 or more apart is taken to straddle the
// wrap; the correction adds 255 x 65536 (or 65536), which changes nothing in
// bits 8 to 15 beyond stepping the short way round.
BlockChannel SetUpChannel(uint8_t tl, uint8_t tr, uint8_t bl) {
  const int32_t h = WrapCorrection(tr, tl);
  const int32_t v = WrapCorrection(bl, tl);
  BlockChannel c;
  c.left = tl * 256;
  c.down = ((tl - bl - v * 256) * 256) / 4;
  c.across = (tr * 256 - tl * 256 + h * 65536) / 4;
  return c;
}

}  // namespace

void RenderWarpGrid(const Picture& texture) {
  if (texture.pixels == nullptr || texture.width != 256 || texture.height != 256) return;
  const uint32_t* texels = texture.pixels;
  for (int bx = 0; bx < WarpGridColumns - 1; ++bx) {
    for (int by = 0; by < WarpGridRows - 1; ++by) {
      const WarpCell& tl = WarpCellAt(bx, by);
      const WarpCell& tr = WarpCellAt(bx + 1, by);
      const WarpCell& bl = WarpCellAt(bx, by + 1);
      BlockChannel u = SetUpChannel(tl.u, tr.u, bl.u);
      BlockChannel v = SetUpChannel(tl.v, tr.v, bl.v);
      BlockChannel shade = SetUpChannel(tl.shade, tr.shade, bl.shade);
      uint32_t* row = FrameBuffer + (4 * by) * FrameWidth + 4 * bx;
      for (int py = 0; py < 4; ++py, row += FrameWidth) {
        // Unsigned arithmetic: the far corner of a block can run below zero,
        // and only bits 8-15 (texel) and 16-23 (colour) of the results are used,
        // which wrap-around leaves exactly as they would be.
        uint32_t cu = static_cast<uint32_t>(u.left);
        uint32_t cv = static_cast<uint32_t>(v.left);
        uint32_t cs = static_cast<uint32_t>(shade.left);
        for (int px = 0; px < 4; ++px) {
          const uint32_t texel = texels[((cv >> 8) & 0xFF) * 256 + ((cu >> 8) & 0xFF)];
          const uint32_t blue = ((texel & 0xFF) * cs >> 16) & 0xFF;
          const uint32_t green = (((texel >> 8) & 0xFF) * cs >> 16) & 0xFF;
          const uint32_t red = (((texel >> 16) & 0xFF) * cs >> 16) & 0xFF;
          row[px] = (row[px] & 0xFF000000u) | blue | (green << 8) | (red << 16);
          cu += static_cast<uint32_t>(u.across);
          cv += static_cast<uint32_t>(v.across);
          cs += static_cast<uint32_t>(shade.across);
        }
        u.left -= u.down;
        v.left -= v.down;
        shade.left -= shade.down;
      }
    }
  }
}
