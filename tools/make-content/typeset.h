#pragma once
// Lettering with FreeType from the fonts of Debian's font packages: each line of
// text becomes an anti-aliased coverage mask, painted onto canvases with fills,
// outlines and glows. The font files are found when the build is configured.
#include <cstdint>
#include <vector>

#include "canvas.h"

enum class Typeface {
  Display,  // a bold geometric face for the big words
  Sans,     // a clean sans for the credits and the small print
  SansBold,
};

// Coverage 0..1 per pixel, rows top to bottom.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<double> coverage;
  double At(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0.0 : coverage[static_cast<size_t>(y) * width + x];
  }
};

// Opens the fonts; a missing or unreadable font file ends the program with a
// message naming the file and the package that brings it.
void OpenTypefaces();
void CloseTypefaces();

// One line of text at the given pixel size (the em height), letters spaced
// tracking pixels further apart, cut to the ink's bounding box.
Mask TypesetLine(Typeface face, const char* text, int pixelSize, int tracking = 0);
// The largest size up to maxSize at which the line fits in width x height.
Mask TypesetToFit(Typeface face, const char* text, int maxWidth, int maxHeight, int maxSize, int tracking = 0);

Mask MakeMask(int width, int height);
// The mask grown outwards by radius pixels (a round brush).
Mask Dilate(const Mask& mask, int radius);
// The mask softened by three box passes of the given radius, grown by 3 x radius on every side.
Mask Blur(const Mask& mask, int radius);
// The mask with margin pixels of empty space on every side.
Mask Pad(const Mask& mask, int margin);

// Paints colour through the mask at (x, y), scaled by opacity.
void PaintMask(Canvas& canvas, const Mask& mask, int x, int y, Rgb colour, double opacity = 1.0);
// Paints through the mask with a vertical gradient from top to bottom colour.
void PaintMaskGradient(Canvas& canvas, const Mask& mask, int x, int y, Rgb top, Rgb bottom);
// Adds light through the mask (for glows).
void AddMaskLight(Canvas& canvas, const Mask& mask, int x, int y, Rgb light);
