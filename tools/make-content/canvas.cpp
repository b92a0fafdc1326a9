/*
 * Holds the basic painting steps on a floating-point canvas and its conversion to packed bytes.
 * Channels may leave the range 0 to 1 while painting; they are clamped only in ToPicture.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

Rgb Hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

Canvas MakeCanvas(int width, int height, Rgb fill) {
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height, fill);
  return canvas;
}

void Blend(Canvas& canvas, int x, int y, Rgb colour, double alpha) {
  if (!canvas.Inside(x, y) || alpha <= 0) return;
  if (alpha > 1) alpha = 1;
  Rgb& pixel = canvas.At(x, y);
  pixel = Mix(pixel, colour, alpha);
}

// The sum is not limited, so overlapping lights can pass 1.
void AddLight(Canvas& canvas, int x, int y, Rgb light) {
  if (!canvas.Inside(x, y)) return;
  Rgb& pixel = canvas.At(x, y);
  pixel = pixel + light;
}

namespace {
// Clamps before the cast, because converting a double outside int's range is undefined.
int ToByte(double value) {
  const double scaled = std::floor(value * 255.0 + 0.5);
  return scaled < 0 ? 0 : scaled > 255 ? 255 : static_cast<int>(scaled);
}
}  // namespace

Picture ToPicture(const Canvas& canvas, int keyedFloor) {
  Picture picture = MakePicture(static_cast<uint16_t>(canvas.width), static_cast<uint16_t>(canvas.height));
  for (size_t i = 0; i < canvas.pixels.size(); ++i) {
    const Rgb& c = canvas.pixels[i];
    int r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b);
    // Tested before rounding: a channel of 0.001 becomes byte 0 but is not empty, and is lifted to
    // a grey.
    const bool empty = c.r <= 0 && c.g <= 0 && c.b <= 0;
    if (keyedFloor > 0 && !empty) {
      const int top = std::max(r, std::max(g, b));
      if (top < keyedFloor) {
        // Keep the hue where there is one; a grey rises evenly.
        const double lift = top > 0 ? static_cast<double>(keyedFloor) / top : 0;
        // With a floor of 24, bytes 8, 4, 0 are tripled to 24, 12, 0.
        r = top > 0 ? ToByte(r * lift / 255.0) : keyedFloor;
        g = top > 0 ? ToByte(g * lift / 255.0) : keyedFloor;
        b = top > 0 ? ToByte(b * lift / 255.0) : keyedFloor;
      }
    }
    picture.pixels[i] = static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(r) << 16);
  }
  return picture;
}

Rgb DuskRamp(double t) {
  static const Rgb Stops[5] = {palette::Night, palette::Violet, palette::Rose, palette::Amber, palette::Gold};
  if (t <= 0) return Stops[0];
  if (t >= 1) return Stops[4];
  // For t = 0.6, at is 2.4: 40 percent of the way from Rose to Amber. The early returns keep i + 1
  // within the stops.
  const double at = t * 4;
  const int i = static_cast<int>(at);
  return Mix(Stops[i], Stops[i + 1], at - i);
}
