/*
 * Adds light, shading and lettering to a canvas in place. Stars are picked by hashing each pixel,
 * and the brightest also call the glow routine, which skips pixels off the canvas. Lettering is
 * stacked from back to front: glow, shadow, outline, then the gradient fill.
 */
#include "paint.h"

#include <cmath>

#include "noise.h"

void AddGlow(Canvas& canvas, double cx, double cy, double radius, Rgb light) {
  const int reach = static_cast<int>(radius * 3) + 1;
  for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
    for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
      if (!canvas.Inside(x, y)) continue;
      const double d2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
      // At three radii the light is down to exp(-9), about 0.0001, so the corners of the square
      // are skipped.
      if (d2 > 9) continue;
      AddLight(canvas, x, y, light * std::exp(-d2));
    }
  }
}

void Vignette(Canvas& canvas, double strength) {
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const double dx = (x - canvas.width / 2.0) / (canvas.width / 2.0);
      const double dy = (y - canvas.height / 2.0) / (canvas.height / 2.0);
      // Halved so that corner (0, 0), where dx and dy are both -1, gives 1; the middle of the top
      // edge gives 0.5.
      const double d = (dx * dx + dy * dy) / 2;
      canvas.At(x, y) = canvas.At(x, y) * (1 - strength * d);
    }
  }
}

void AddStars(Canvas& canvas, uint32_t seed, double density, double maxY) {
  for (int y = 0; y < canvas.height && y < maxY; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const double h = HashUnit(x, y, seed);
      if (h > density) continue;
      const double b = HashUnit(x, y, seed + 1);
      const double fade = 1 - y / maxY;
      const Rgb tint = Mix(palette::Ice, palette::Gold, HashUnit(x, y, seed + 2));
      // Squaring b makes dim stars commoner: b = 0.5 gives 0.44 before the fade.
      AddLight(canvas, x, y, tint * (0.25 + 0.75 * b * b) * fade);
      if (b > 0.93) AddGlow(canvas, x, y, 1.6, tint * 0.35 * fade);
    }
  }
}

void PaintLettering(Canvas& canvas, const Mask& mask, int x, int y, const Lettering& style) {
  if (style.glowRadius > 0) {
    const Mask glow = Blur(mask, style.glowRadius);
    const int m = 3 * style.glowRadius;
    AddMaskLight(canvas, glow, x - m, y - m, style.glow);
  }
  if (style.shadowOffset > 0) {
    const Mask shadow = Blur(style.outlineRadius > 0 ? Dilate(mask, style.outlineRadius) : mask, 2);
    // Three times the blur radius of 2, plus the outline's growth: an outline of 2 moves the
    // shadow back 8 pixels before its offset.
    const int m = 6 + style.outlineRadius;
    PaintMask(canvas, shadow, x - m + style.shadowOffset, y - m + style.shadowOffset, palette::Night, 0.8);
  }
  if (style.outlineRadius > 0) {
    const Mask outline = Dilate(mask, style.outlineRadius);
    PaintMask(canvas, outline, x - style.outlineRadius, y - style.outlineRadius, style.outline);
  }
  PaintMaskGradient(canvas, mask, x, y, style.top, style.bottom);
}
