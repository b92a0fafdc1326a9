/*
 * Allocates and frees pixel blocks; a zero-sized picture still gets one pixel, so pixels is not
 * null.
 */
#include "formats/picture.h"

#include <cstddef>

Picture MakePicture(uint16_t width, uint16_t height) {
  const size_t count = static_cast<size_t>(width) * height;
  return Picture{width, height, new uint32_t[count > 0 ? count : 1]()};
}

void FreePicture(Picture* picture) {
  delete[] picture->pixels;
  *picture = Picture{0, 0, nullptr};
}
