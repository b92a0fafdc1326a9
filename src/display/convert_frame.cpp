/*
 * Packs 32-bit pixels into the layout of a surface, row by row, keeping no state between calls.
 * Destination rows advance by pitch bytes and source rows by width pixels, so padding is stepped
 * over and never written. The narrower formats are stored byte by byte, low byte first, whatever
 * the alignment of the row.
 */
#include <cstring>

#include "display/display.h"

// One branch on the depth per frame, then a plain loop per row without per-pixel branches.
void ConvertFrame(const uint32_t* source, uint8_t* destination, int32_t pitch, uint32_t width,
                  uint32_t height, uint8_t depth) {
  uint8_t* row = destination;
  switch (depth) {
    case 32:
      // Rows without padding are one run: one copy, which the library does faster.
      if (pitch == static_cast<int32_t>(width * 4)) {
        std::memcpy(destination, source, static_cast<size_t>(width) * 4 * height);
        break;
      }
      for (uint32_t y = 0; y < height; ++y, row += pitch, source += width) {
        std::memcpy(row, source, static_cast<size_t>(width) * 4);
      }
      break;
    case 24:
      for (uint32_t y = 0; y < height; ++y, row += pitch, source += width) {
        uint8_t* out = row;
        for (uint32_t x = 0; x < width; ++x, out += 3) {
          const uint32_t pixel = source[x];
          // Pixel 0xFF8040 is stored as 40 80 FF; its top byte is dropped.
          out[0] = static_cast<uint8_t>(pixel);
          out[1] = static_cast<uint8_t>(pixel >> 8);
          out[2] = static_cast<uint8_t>(pixel >> 16);
        }
      }
      break;
    case 16:
      for (uint32_t y = 0; y < height; ++y, row += pitch, source += width) {
        uint8_t* out = row;
        for (uint32_t x = 0; x < width; ++x, out += 2) {
          const uint32_t pixel = source[x];
          // Keeps the top 5, 6 and 5 bits of the channels: 0xFF8040 gives 0xF800 | 0x0400 | 0x0008
          // = 0xFC08.
          const uint32_t word = ((pixel >> 8) & 0xF800u) | ((pixel >> 5) & 0x07E0u) | ((pixel >> 3) & 0x001Fu);
          out[0] = static_cast<uint8_t>(word);
          out[1] = static_cast<uint8_t>(word >> 8);
        }
      }
      break;
    case 15:
      for (uint32_t y = 0; y < height; ++y, row += pitch, source += width) {
        uint8_t* out = row;
        for (uint32_t x = 0; x < width; ++x, out += 2) {
          const uint32_t pixel = source[x];
          // Green keeps only 5 bits here, so red sits one place lower: 0xFF8040 gives 0x7C00 |
          // 0x0200 | 0x0008 = 0x7E08.
          const uint32_t word = ((pixel >> 9) & 0x7C00u) | ((pixel >> 6) & 0x03E0u) | ((pixel >> 3) & 0x001Fu);
          out[0] = static_cast<uint8_t>(word);
          out[1] = static_cast<uint8_t>(word >> 8);
        }
      }
      break;
    default:
      break;
  }
}
