#pragma once
// The in-memory form of every picture and texture: 4-byte pixels in the frame
// buffer's byte order (blue, green, red, fourth byte), rows top to bottom.
#include <cstdint>

// As one 32-bit value a pixel holds blue in bits 0-7, green 8-15, red 16-23.
struct Picture {
  uint16_t width;
  uint16_t height;
  uint32_t* pixels;  // width x height pixels, no row padding, owned by whoever keeps the record
};

// A new zero-filled picture of the given size (tools and tests; the show only loads pictures).
Picture MakePicture(uint16_t width, uint16_t height);

// Releases the pixel block of a picture made by MakePicture or LoadTga and
// clears the record. The show keeps its pictures to the end; tools and tests free them.
void FreePicture(Picture* picture);
