#pragma once
// Pictures are painted in floating-point colour on a canvas and rounded to the
// TGA's bytes once at the end. All painting is plain arithmetic on doubles in a
// fixed order, so the same program paints the same bytes on every run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/picture.h"

struct Rgb {
  double r, g, b;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
// A colour from its 0xRRGGBB value.
Rgb Hex(uint32_t rgb);

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // rows top to bottom
  Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

Canvas MakeCanvas(int width, int height, Rgb fill);
// Blends colour over the pixel with weight alpha (0..1); outside pixels are skipped.
void Blend(Canvas& canvas, int x, int y, Rgb colour, double alpha);
void AddLight(Canvas& canvas, int x, int y, Rgb light);

// Bytes 0..255 per channel, rounded, the fourth byte 0. keyedFloor > 0 lifts every
// pixel that is not pure black in the canvas to at least that value in its
// brightest channel, so that a colour key of 0 drops only what was meant to be empty.
Picture ToPicture(const Canvas& canvas, int keyedFloor = 0);

// The palette the show shares: a dusk from deep indigo through violet and rose
// to amber, with a cold teal for contrast.
namespace palette {
const Rgb Night = {0.035, 0.025, 0.09};
const Rgb Indigo = {0.10, 0.06, 0.26};
const Rgb Violet = {0.36, 0.16, 0.55};
const Rgb Rose = {0.80, 0.24, 0.50};
const Rgb Coral = {1.00, 0.47, 0.32};
const Rgb Amber = {1.00, 0.70, 0.30};
const Rgb Gold = {1.00, 0.86, 0.55};
const Rgb Teal = {0.16, 0.72, 0.70};
const Rgb Ice = {0.82, 0.92, 1.00};
const Rgb White = {1.0, 1.0, 1.0};
}  // namespace palette

// A colour along the dusk ramp: 0 night, 0.25 violet, 0.5 rose, 0.75 amber, 1 gold.
Rgb DuskRamp(double t);
