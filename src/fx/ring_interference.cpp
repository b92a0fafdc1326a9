#include "fx/ring_interference.h"

#include "base/frame_buffer.h"

uint8_t InterferenceMask[320 * 200];

namespace {
int Distance(int a, int b) { return a > b ? a - b : b - a; }

// Mask bytes from..to-1 of a row: column x reads entry |x - cx| of each table row.
// In a stretch where each entry moves the same way as x (s1 and s2 are +1 or -1),
// the reads are steady runs the compiler can take several at a time.
template <int S1, int S2>
void XorStretch(uint8_t* mask, const uint8_t* row1, int cx1, const uint8_t* row2, int cx2, int from, int to) {
  for (int x = from; x < to; ++x) mask[x] = (row1[S1 * (x - cx1)] ^ row2[S2 * (x - cx2)]) & 15;
}
}  // namespace

void RingInterference(const uint8_t* table, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  // A centre off the screen would read past the table's end.
  const int cx1 = x1 < FrameWidth ? x1 : FrameWidth - 1;
  const int cy1 = y1 < FrameHeight ? y1 : FrameHeight - 1;
  const int cx2 = x2 < FrameWidth ? x2 : FrameWidth - 1;
  const int cy2 = y2 < FrameHeight ? y2 : FrameHeight - 1;
  // The mask is the two rows' entries xored, low four bits: left of both centres both
  // rows are read backwards, between them one, right of both neither.
  const int low = cx1 < cx2 ? cx1 : cx2, high = cx1 < cx2 ? cx2 : cx1;
  for (int y = 0; y < FrameHeight; ++y) {
    uint8_t* mask = InterferenceMask + y * FrameWidth;
    const uint8_t* row1 = table + Distance(y, cy1) * FrameWidth;
    const uint8_t* row2 = table + Distance(y, cy2) * FrameWidth;
    XorStretch<-1, -1>(mask, row1, cx1, row2, cx2, 0, low);
    if (cx1 < cx2) {
      XorStretch<1, -1>(mask, row1, cx1, row2, cx2, low, high);
    } else {
      XorStretch<-1, 1>(mask, row1, cx1, row2, cx2, low, high);
    }
    XorStretch<1, 1>(mask, row1, cx1, row2, cx2, high, FrameWidth);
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
