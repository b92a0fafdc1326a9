#include "fx/ring_interference.h"

#include "base/frame_buffer.h"

uint8_t InterferenceMask[320 * 200];

namespace {
// Adds table row dy, mirrored about column cx, into one mask row:
// column x reads entry |x - cx|.
void XorMirroredRow(uint8_t* mask, const uint8_t* tableRow, int cx) {
  for (int x = 0; x < cx; ++x) mask[x] ^= tableRow[cx - x] & 15;
  for (int x = cx; x < FrameWidth; ++x) mask[x] ^= tableRow[x - cx] & 15;
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }
}  // namespace

void RingInterference(const uint8_t* table, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  // A centre off the screen would read past the table's end.
  const int cx1 = x1 < FrameWidth ? x1 : FrameWidth - 1;
  const int cy1 = y1 < FrameHeight ? y1 : FrameHeight - 1;
  const int cx2 = x2 < FrameWidth ? x2 : FrameWidth - 1;
  const int cy2 = y2 < FrameHeight ? y2 : FrameHeight - 1;
  for (int y = 0; y < FrameHeight; ++y) {
    uint8_t* mask = InterferenceMask + y * FrameWidth;
    for (int x = 0; x < FrameWidth; ++x) mask[x] = 0;
    XorMirroredRow(mask, table + Distance(y, cy1) * FrameWidth, cx1);
    XorMirroredRow(mask, table + Distance(y, cy2) * FrameWidth, cx2);
  }
}

void InvertByMask(const uint32_t* source, MaskSense sense) {
  // all ones where the pixel is inverted: the mask byte tested against zero, flipped for the other sense
  const uint32_t flip = sense == MaskSense::InvertWhereSet ? 0u : 0xFFFFFFFFu;
  for (int n = 0; n < FramePixels; ++n) {
    const uint32_t selected = (InterferenceMask[n] != 0 ? 0xFFFFFFFFu : 0u) ^ flip;
    FrameBuffer[n] = source[n] ^ selected;
  }
}
