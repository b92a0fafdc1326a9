#pragma once
// Pictures for the effect tests whose pixels tell where they came from.
#include <cstdint>
#include <vector>

#include "fx/lookup_tables.h"
#include "formats/picture.h"

namespace fxtest {

// A picture backed by a vector that the test keeps alive.
struct OwnedPicture {
  std::vector<uint32_t> pixels;
  Picture picture;
};

inline OwnedPicture MakeOwned(uint16_t width, uint16_t height, uint32_t (*pixelAt)(int x, int y)) {
  OwnedPicture owned;
  owned.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) owned.pixels[static_cast<size_t>(y) * width + x] = pixelAt(x, y);
  }
  owned.picture = Picture{width, height, owned.pixels.data()};
  return owned;
}

// Blue and green hold the column, red the row: every pixel of a 320 x 200
// image differs, and the fourth byte is set so that tests see whether it is copied.
inline uint32_t CoordinatePixel(int x, int y) {
  return static_cast<uint32_t>(x & 0xFF) | (static_cast<uint32_t>(x >> 8) << 8) |
         (static_cast<uint32_t>(y) << 16) | 0x5A000000u;
}
inline int ColumnOf(uint32_t pixel) { return static_cast<int>((pixel & 0xFF) | ((pixel >> 8 & 0xFF) << 8)); }
inline int RowOf(uint32_t pixel) { return static_cast<int>(pixel >> 16 & 0xFF); }

// A 256 x 256 texture: blue = column, green = row, red a mix, fourth byte set.
inline uint32_t TexturePixel(int c, int r) {
  return static_cast<uint32_t>(c) | (static_cast<uint32_t>(r) << 8) |
         (static_cast<uint32_t>((c * 7 + r * 13) & 0xFF) << 16) | 0xA5000000u;
}

inline void ComputeTablesOnce() {
  static bool done = false;
  if (!done) ComputeLookupTables();
  done = true;
}

}  // namespace fxtest
