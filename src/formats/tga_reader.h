#pragma once
// Pictures and textures: uncompressed 24-bit TGA files turned into 4-byte
// pixels in the frame buffer's byte order, rows top to bottom.
#include <cstdint>

// One picture in memory. Each pixel is blue, green, red, 0 (as one 32-bit value:
// blue in bits 0-7, green 8-15, red 16-23), rows from top to bottom, no padding.
struct Picture {
  uint16_t width;
  uint16_t height;
  uint32_t* pixels;  // width x height pixels, owned by whoever keeps the record
};

// Reads fileName (an uncompressed 24-bit TGA) into a new picture whose pixel
// block the caller owns. Returns only on success: a missing or unreadable
// file, a zero width or height, or a file too short for its pixel data ends
// the program with the run-time I/O error naming the file.
Picture LoadTga(const char* fileName);

// Releases the pixel block of a picture made by LoadTga (or MakePicture) and
// clears the record. The show keeps its pictures to the end; tools and tests free them.
void FreePicture(Picture* picture);

// A new zero-filled picture of the given size (for tools and tests).
Picture MakePicture(uint16_t width, uint16_t height);
