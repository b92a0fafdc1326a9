#pragma once
// Painting helpers shared by the pictures and the textures.
#include "canvas.h"
#include "typeset.h"

constexpr double Pi = 3.14159265358979323846;

// A soft round light added at (cx, cy): strength falls off as exp(-(d / radius)^2).
void AddGlow(Canvas& canvas, double cx, double cy, double radius, Rgb light);
// Fills every pixel with shade(x, y).
template <typename F>
void Shade(Canvas& canvas, F shade) {
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) canvas.At(x, y) = shade(x, y);
  }
}
// Darkens towards the edges: 1 in the middle, 1 - strength in the corners.
void Vignette(Canvas& canvas, double strength);
// Sparse small stars from a hash, brighter ones with a little glow.
void AddStars(Canvas& canvas, uint32_t seed, double density, double maxY);

// A line of lettering with an outline and a drop shadow, painted centred on (cx, cy).
struct Lettering {
  Rgb top, bottom;      // fill gradient
  Rgb outline;          // drawn outline radius pixels wide (none when radius is 0)
  int outlineRadius = 0;
  Rgb glow;             // added light around the letters (none when glowRadius is 0)
  int glowRadius = 0;
  int shadowOffset = 0;  // a dark copy below and to the right
};
// Paints the mask with its lettering style with the mask's top left at (x, y).
void PaintLettering(Canvas& canvas, const Mask& mask, int x, int y, const Lettering& style);
// x of a mask of width w centred on cx.
inline int CentredX(double cx, const Mask& mask) { return static_cast<int>(cx - mask.width / 2.0 + 0.5); }
inline int CentredY(double cy, const Mask& mask) { return static_cast<int>(cy - mask.height / 2.0 + 0.5); }
