#include "pictures.h"

#include <cmath>
#include <cstdio>

#include "noise.h"
#include "paint.h"
#include "typeset.h"

namespace {

using namespace palette;

// A dark sky of the show's palette with a little texture.
Canvas DuskBackground(int width, int height, Rgb top, Rgb bottom, uint32_t seed) {
  Canvas canvas = MakeCanvas(width, height, Night);
  Shade(canvas, [&](int x, int y) {
    const double t = static_cast<double>(y) / (height - 1);
    const double n = TileFbm(x / 40.0, y / 40.0, 64, 4, seed);
    return Mix(top, bottom, t) * (0.8 + 0.4 * n);
  });
  return canvas;
}

}  // namespace

Canvas MakeBoom(int index) {
  // Each hit bursts from its own point in its own colours.
  static const double Centres[4][2] = {{0.5, 0.5}, {0.32, 0.42}, {0.68, 0.56}, {0.5, 0.46}};
  static const Rgb Hot[4] = {Gold, Ice, Amber, White};
  static const Rgb Warm[4] = {Rose, Teal, Coral, Violet};
  const double cx = Centres[index][0] * ShakenWidth, cy = Centres[index][1] * ShakenHeight;
  Canvas canvas = DuskBackground(ShakenWidth, ShakenHeight, Night, Indigo, 11 + index);
  const uint32_t seed = 100 + index * 17;
  const int rays = 48 + 16 * index;
  Shade(canvas, [&](int x, int y) {
    const double dx = x - cx, dy = y - cy;
    const double d = std::sqrt(dx * dx + dy * dy) / ShakenHeight;
    const double a = (std::atan2(dy, dx) / (2 * Pi) + 0.5) * rays;
    const double ray = std::pow(TileFbm(a, d * 2.0, rays, 3, seed), 3.0) * 3.2;
    const double core = std::exp(-d * d * 40.0);
    const double ring = std::exp(-std::pow((d - 0.55 - 0.08 * index) / 0.035, 2));
    const double ring2 = std::exp(-std::pow((d - 0.33 - 0.05 * index) / 0.02, 2)) * 0.5;
    const double falloff = std::exp(-d * 2.2);
    Rgb c = canvas.At(x, y);
    c = c + Warm[index] * (ray * falloff * 0.9);
    c = c + Hot[index] * (core * 1.4 + ray * core * 0.8);
    c = c + Mix(Warm[index], Hot[index], 0.5) * ((ring + ring2) * (0.5 + 0.5 * ray));
    return c;
  });
  // Sparks thrown outwards.
  for (int i = 0; i < 90; ++i) {
    const double angle = HashUnit(i, index, 7) * 2 * Pi;
    const double r = 20 + HashUnit(i, index, 8) * 150;
    AddGlow(canvas, cx + std::cos(angle) * r * 1.4, cy + std::sin(angle) * r, 0.8 + HashUnit(i, index, 9) * 1.5,
            Hot[index] * 0.8);
  }
  Vignette(canvas, 0.5);
  return canvas;
}

Canvas MakeBrighten() {
  const int w = ShakenWidth, h = ShakenHeight;
  const double horizon = h * 0.62;
  Canvas canvas = MakeCanvas(w, h, Night);
  Shade(canvas, [&](int, int y) {
    const double t = y / horizon;  // 0 at the top, 1 at the horizon
    if (t < 0.55) return Mix(Night, Indigo, t / 0.55);
    if (t < 0.8) return Mix(Indigo, Violet, (t - 0.55) / 0.25);
    if (t <= 1.0) return Mix(Violet, Rose * 1.1, (t - 0.8) / 0.2);
    return Rose;
  });
  AddStars(canvas, 4242, 0.004, horizon * 0.7);
  // The sun, about to rise, and its light over the sky.
  const double sx = w * 0.58, sy = horizon + 6;
  AddGlow(canvas, sx, sy, 90, Coral * 0.55);
  AddGlow(canvas, sx, sy, 34, Amber * 0.8);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double d = std::sqrt((x - sx) * (x - sx) + (y - sy) * (y - sy));
      if (d < 22) Blend(canvas, x, y, Gold * 1.1, Clamp01(22 - d));
    }
  }
  // Ridges, farther ones paler: each a silhouette over what lies behind it.
  static const double Heights[4] = {0.58, 0.66, 0.76, 0.88};
  static const double Rough[4] = {14, 20, 26, 30};
  for (int layer = 0; layer < 4; ++layer) {
    const Rgb colour = Mix(Mix(Violet, Rose, 0.3) * 0.75, Night * 0.6, layer / 3.0);
    for (int x = 0; x < w; ++x) {
      const double n = TileFbm(x / (70.0 - 10 * layer), layer * 3.7, 64, 5, 300 + layer);
      const double top = h * Heights[layer] - Rough[layer] * (n - 0.5) * 2.2;
      for (int y = 0; y < h; ++y) {
        const double cover = Clamp01(y - top + 1);
        if (cover <= 0) continue;
        const double depth = Clamp01((y - top) / 40.0);
        Blend(canvas, x, y, Mix(colour + Coral * (0.12 * (3 - layer) / 3.0), colour * 0.7, depth), cover);
      }
    }
  }
  return canvas;
}

Canvas MakeWarning() {
  Canvas canvas = DuskBackground(320, 200, Night, Indigo * 0.8, 21);
  // Hazard bands at the top and bottom.
  for (int y = 0; y < 200; ++y) {
    const bool band = y < 14 || y >= 186;
    if (!band) continue;
    for (int x = 0; x < 320; ++x) {
      const double stripe = std::fmod(x + y + 1000.0, 24.0);
      const double on = Clamp01(std::fmin(stripe, 12 - stripe) + 0.5) * (stripe < 12 ? 1 : 0);
      const double edge = y < 14 ? Clamp01(13.5 - y) : Clamp01(y - 185.5);
      canvas.At(x, y) = Mix(canvas.At(x, y), Mix(Night, Amber * 0.9, on), edge);
    }
  }
  const Mask title = TypesetToFit(Typeface::Display, "WARNING", 280, 60, 64, 4);
  Lettering titleStyle{Gold, Coral, Night, 2, Coral * 0.5, 6, 3};
  PaintLettering(canvas, title, CentredX(160, title), 30, titleStyle);
  const char* const Lines[] = {"this show flashes bright and fast,", "shakes, spins and plays loud music.",
                               "take a seat, turn it up, and", "press escape whenever you have had enough."};
  Lettering small{Ice, Ice * 0.8, Night, 1, {0, 0, 0}, 0, 0};
  int y = 30 + title.height + 18;
  for (const char* line : Lines) {
    const Mask mask = TypesetToFit(Typeface::Sans, line, 296, 20, 12);
    PaintLettering(canvas, mask, CentredX(160, mask), y, small);
    y += 17;
  }
  const Mask sign = TypesetLine(Typeface::SansBold, "vesper  -  a realtime show", 9, 1);
  PaintLettering(canvas, sign, CentredX(160, sign), 171, Lettering{Rose, Rose, Night, 0, {}, 0, 0});
  return canvas;
}

Canvas MakeInterference1() {
  // A nebula behind a ringed planet: calm colours that turn teal and lime where inverted.
  Canvas canvas = MakeCanvas(320, 200, Night);
  Shade(canvas, [&](int x, int y) {
    const double n = TileFbm(x / 64.0, y / 64.0, 32, 5, 77);
    const double m = TileFbm(x / 32.0 + 5, y / 32.0, 64, 4, 78);
    const double cloud = Smoothstep(0.35, 0.8, n);
    Rgb c = Mix(Night, Indigo, y / 200.0);
    c = c + Mix(Violet, Rose, m) * (cloud * 0.9);
    c = c + Amber * (Smoothstep(0.6, 0.9, n * m * 1.6) * 0.5);
    return c;
  });
  AddStars(canvas, 999, 0.006, 200);
  // The planet and its ring.
  const double px = 200, py = 96, pr = 52;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double dx = x - px, dy = y - py;
      const double d = std::sqrt(dx * dx + dy * dy);
      // Ring: an ellipse tilted a little, behind the planet at the top, in front below.
      const double rx = dx * 0.96 + dy * 0.28, ry = -dx * 0.28 + dy * 0.96;
      const double e = std::sqrt(rx * rx + (ry * 3.2) * (ry * 3.2));
      const double ring = Smoothstep(70, 74, e) * (1 - Smoothstep(96, 100, e)) *
                          (0.6 + 0.4 * std::sin(e * 0.9)) * 0.9;
      const bool front = ry > 0;
      if (ring > 0 && !front) Blend(canvas, x, y, Mix(Gold, Coral, 0.4), ring);
      if (d < pr + 1) {
        const double lit = Clamp01(0.25 + 0.9 * (-dx * 0.6 - dy * 0.8) / pr);
        const double bands = 0.5 + 0.5 * std::sin(dy * 0.32 + 3 * TileNoise(x / 12.0, y / 6.0, 64, 5));
        const Rgb surface = Mix(Mix(Violet, Rose, bands), Gold, lit * lit * 0.7) * (0.25 + 0.9 * lit);
        Blend(canvas, x, y, surface, Clamp01(pr + 0.5 - d));
      }
      if (ring > 0 && front) Blend(canvas, x, y, Mix(Gold, Coral, 0.4), ring);
    }
  }
  return canvas;
}

Canvas MakeInterference2() {
  // Seen mostly inverted: painted as the complement of what the eye should get,
  // fine rings and stripes that show every bend of the ripple.
  Canvas canvas = MakeCanvas(320, 200, Night);
  Shade(canvas, [&](int x, int y) {
    const double dx = x - 160.0, dy = y - 100.0;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double stripes = 0.5 + 0.5 * std::sin(d * 0.55 - 0.004 * d * d);
    const double diagonal = 0.5 + 0.5 * std::sin((x + y) * 0.21 + 2.5 * std::sin(y * 0.03));
    const double mixed = Smoothstep(0.3, 0.7, stripes * 0.65 + diagonal * 0.35);
    const Rgb wanted = Mix(Mix(Night, Indigo, y / 200.0), Mix(Rose, Amber, x / 320.0), mixed);
    return Rgb{1 - wanted.r, 1 - wanted.g, 1 - wanted.b};
  });
  return canvas;
}

Canvas MakeEcho() {
  Canvas canvas = DuskBackground(320, 200, Night, Violet * 0.5, 31);
  const Mask word = TypesetToFit(Typeface::Display, "echo", 250, 110, 120, 2);
  const int x = CentredX(160, word), y = CentredY(100, word);
  // The word and its echoes, each fainter and farther.
  const Mask soft = Blur(word, 1);
  for (int k = 4; k >= 1; --k) {
    PaintMask(canvas, soft, x - 3 + 7 * k, y - 3 - 4 * k, Mix(Rose, Violet, 0.25 * k), 0.6 - 0.12 * k);
  }
  PaintLettering(canvas, word, x, y, Lettering{Gold, Coral, Night, 2, Rose * 0.6, 8, 0});
  Vignette(canvas, 0.4);
  return canvas;
}

Canvas MakeFeat() {
  Canvas canvas = DuskBackground(320, 200, Night, Indigo, 41);
  const Mask word = TypesetToFit(Typeface::Display, "feat.", 220, 100, 96, 2);
  const int x = CentredX(160, word), y = CentredY(98, word);
  // Two fine rules frame the word.
  for (int xx = 40; xx < 280; ++xx) {
    const double fade = std::sin((xx - 40) / 240.0 * Pi);
    Blend(canvas, xx, y - 14, Teal, fade);
    Blend(canvas, xx, y + word.height + 13, Teal, fade);
  }
  PaintLettering(canvas, word, x, y, Lettering{Ice, Teal, Night, 2, Teal * 0.5, 7, 0});
  Vignette(canvas, 0.4);
  return canvas;
}

Canvas MakeFoxtrot() {
  Canvas canvas = DuskBackground(320, 200, Night, Rose * 0.35, 51);
  // Light falling in slanted beams behind the word.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double beam = std::pow(0.5 + 0.5 * std::sin((x - y * 0.4) * 0.05), 8.0);
      AddLight(canvas, x, y, Coral * (beam * 0.18 * (1 - y / 260.0)));
    }
  }
  const Mask word = TypesetToFit(Typeface::Display, "foxtrot", 296, 100, 96, 0);
  PaintLettering(canvas, word, CentredX(160, word), CentredY(100, word),
                 Lettering{Gold, Amber, Night, 3, Coral * 0.6, 9, 4});
  Vignette(canvas, 0.45);
  return canvas;
}

Canvas MakeTitleHalf(int half) {
  // "ves" ends at its box's right edge and "per" starts at its left, so the two
  // halves read as one word across the gap between the boxes. Both are set at
  // one size; neither has an ascender, so their tops share the x-height line.
  Canvas canvas = MakeCanvas(150, 110, {0, 0, 0});
  int size = 130;
  while (size > 20) {
    const Mask ves = TypesetLine(Typeface::Display, "ves", size), per = TypesetLine(Typeface::Display, "per", size);
    if (ves.width <= 136 && per.width <= 136 && per.height <= 94 && ves.height <= 94) break;
    --size;
  }
  const Mask mask = TypesetLine(Typeface::Display, half == 0 ? "ves" : "per", size);
  const int top = (110 - TypesetLine(Typeface::Display, "per", size).height) / 2;
  const int x = half == 0 ? 150 - 7 - mask.width : 7;
  PaintLettering(canvas, mask, x, top, Lettering{Gold, Rose, Violet * 0.6, 3, Violet * 0.7, 5, 0});
  return canvas;
}

// The rotation-zoom shows its source turned by half a turn at angle 0: screen
// pixel (x, y) reads source pixel (320 - x, 200 - y). Stored turned the same way,
// the card reads upright at angle 0 and stays centred on the screen. Column 0 and
// row 0, which it never reads, keep the card's own first column and row.
namespace {
Canvas TurnedForRotoZoom(const Canvas& upright) {
  Canvas turned = upright;
  for (int y = 0; y < upright.height; ++y) {
    for (int x = 0; x < upright.width; ++x) {
      turned.At(x, y) = upright.At((upright.width - x) % upright.width, (upright.height - y) % upright.height);
    }
  }
  return turned;
}
}  // namespace

Canvas MakeWord(int index) {
  static const char* const Words[4] = {"here", "comes", "the", "pain"};
  static const Rgb Cards[4][2] = {{Indigo, Violet}, {Violet, Rose}, {Rose * 0.8, Coral}, {Night, Rose * 0.7}};
  static const Rgb Ink[4][2] = {{Ice, Teal}, {Gold, Amber}, {Gold, White}, {Gold, Coral}};
  Canvas canvas = MakeCanvas(320, 200, Night);
  Shade(canvas, [&](int x, int y) {
    const double t = (x + y * 1.6) / (320 + 200 * 1.6);
    const double n = TileFbm(x / 50.0, y / 50.0, 64, 4, 600 + index);
    return Mix(Cards[index][0], Cards[index][1], t) * (0.75 + 0.45 * n);
  });
  // A frame two pixels wide, inset, so the turning card shows its edges.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int edge = std::min(std::min(x, 319 - x), std::min(y, 199 - y));
      if (edge >= 8 && edge <= 9) canvas.At(x, y) = Mix(canvas.At(x, y), Ink[index][1], 0.8);
    }
  }
  const Mask word = TypesetToFit(Typeface::Display, Words[index], 270, 130, 130, 2);
  PaintLettering(canvas, word, CentredX(160, word), CentredY(100, word),
                 Lettering{Ink[index][0], Ink[index][1], Night, 3, Ink[index][1] * 0.4, 6, 5});
  return TurnedForRotoZoom(canvas);
}

Canvas MakeNotFact() {
  // A rubber stamp, slanted, over see-through black.
  Canvas canvas = MakeCanvas(320, 200, {0, 0, 0});
  const Mask line = TypesetToFit(Typeface::Display, "NOT FACT", 230, 70, 64, 6);
  const double angle = -0.2, c = std::cos(angle), s = std::sin(angle);
  const double halfW = line.width / 2.0 + 18, halfH = line.height / 2.0 + 16;
  const Rgb ink = Mix(Rose, Coral, 0.35) * 1.1;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Into the stamp's own frame.
      const double dx = x - 160.0, dy = y - 100.0;
      const double u = dx * c + dy * s, v = -dx * s + dy * c;
      const double outer = std::fmax(std::fabs(u) - halfW, std::fabs(v) - halfH);
      const double border = Clamp01(1 - std::fabs(outer + 2.5) + 1.5) + Clamp01(1 - std::fabs(outer + 9) + 0.5);
      const double letters = line.At(static_cast<int>(std::floor(u + line.width / 2.0)),
                                     static_cast<int>(std::floor(v + line.height / 2.0)));
      const double coverage = Clamp01(border + letters);
      if (coverage <= 0) continue;
      // Ink that took unevenly: lighter in patches, never gone.
      const double grain = 0.7 + 0.3 * TileFbm(x / 6.0, y / 6.0, 64, 3, 808);
      Blend(canvas, x, y, ink * grain, coverage);
    }
  }
  return canvas;
}

Canvas MakeCredit(int member, int part) {
  static const char* const Handles[4] = {"alpha", "bravo", "delta", "kilo"};
  static const char* const Roles[4][2] = {{"code", "effects, engine, tools"},
                                          {"music", "synthesis and score"},
                                          {"graphics", "pictures and lettering"},
                                          {"3d", "scenes, models, cameras"}};
  Canvas canvas = MakeCanvas(316, 96, {0, 0, 0});
  const Rgb outline = Night * 1.2;
  if (part == 0) {
    const Mask handle = TypesetToFit(Typeface::Display, Handles[member], 220, 64, 72, 2);
    const Mask label = TypesetLine(Typeface::Sans, "credits", 12, 2);
    PaintLettering(canvas, label, 14, 10, Lettering{Ice, Ice, outline, 2, {}, 0, 0});
    PaintLettering(canvas, handle, 12, 10 + label.height + 8, Lettering{Gold, Coral, outline, 3, {}, 0, 0});
  } else {
    const Mask role = TypesetToFit(Typeface::Display, Roles[member][0], 200, 54, 56, 2);
    const Mask what = TypesetLine(Typeface::Sans, Roles[member][1], 13, 0);
    const int right = 316 - 12;
    PaintLettering(canvas, role, right - role.width, 14, Lettering{Ice, Teal, outline, 3, {}, 0, 0});
    PaintLettering(canvas, what, right - what.width, 14 + role.height + 10, Lettering{Gold, Gold, outline, 2, {}, 0, 0});
  }
  return canvas;
}
