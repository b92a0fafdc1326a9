/*
 * Computes the largest centred 4:3 rectangle inside an output; a zero or negative size gives an
 * empty one.
 */
#include "display/display.h"

// The picture was made for 4:3 monitors: 320 x 200 pixels shown as 320 x 240 squares.
PictureRect FitPicture(int outputWidth, int outputHeight) {
  PictureRect rect{0, 0, 0, 0};
  if (outputWidth <= 0 || outputHeight <= 0) return rect;
  // Widened so that the products below cannot overflow int.
  const long long w = outputWidth, h = outputHeight;
  if (w * 3 <= h * 4) {
    rect.width = outputWidth;
    rect.height = static_cast<int>((w * 3 + 2) / 4);
  } else {
    rect.height = outputHeight;
    // For 1920 x 1080: (4320 + 1) / 3 = 1440 wide, so x becomes 240.
    rect.width = static_cast<int>((h * 4 + 1) / 3);
  }
  if (rect.width > outputWidth) rect.width = outputWidth;
  if (rect.height > outputHeight) rect.height = outputHeight;
  rect.x = (outputWidth - rect.width) / 2;
  rect.y = (outputHeight - rect.height) / 2;
  return rect;
}
