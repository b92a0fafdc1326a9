#pragma once
// A frame buffer with guard zones on both sides, and a texture whose texel
// at column c, row r is 0x01RRCC hex (fourth byte 1), for the rasteriser tests.
#include <cstdint>
#include <vector>

#include "base/frame_buffer.h"

namespace rastertest {

constexpr uint32_t GuardValue = 0xDEADBEEF;
constexpr int GuardPixels = 2048;

struct GuardedFrame {
  uint32_t before[GuardPixels];
  uint32_t pixels[FramePixels];
  uint32_t after[GuardPixels];

  GuardedFrame() { Reset(0); }
  void Reset(uint32_t value) {
    for (uint32_t& p : before) p = GuardValue;
    for (uint32_t& p : after) p = GuardValue;
    for (uint32_t& p : pixels) p = value;
  }
  bool GuardsIntact() const {
    for (uint32_t p : before) if (p != GuardValue) return false;
    for (uint32_t p : after) if (p != GuardValue) return false;
    return true;
  }
  uint32_t At(int x, int y) const { return pixels[y * FrameWidth + x]; }
};

inline uint32_t CoordTexel(int column, int row) { return 0x01000000u | uint32_t(row) << 8 | uint32_t(column); }

// A 256 x 256 texture of CoordTexel values.
inline const uint32_t* CoordTexture() {
  static std::vector<uint32_t> texels = [] {
    std::vector<uint32_t> t(256 * 256);
    for (int r = 0; r < 256; ++r)
      for (int c = 0; c < 256; ++c) t[r * 256 + c] = CoordTexel(c, r);
    return t;
  }();
  return texels.data();
}

// A texture of one colour.
inline std::vector<uint32_t> PlainTexture(uint32_t colour) { return std::vector<uint32_t>(256 * 256, colour); }

}  // namespace rastertest
