/*
 * Paints 256 x 256 textures, mostly by handing Shade a function from texel to colour that layers
 * noise, sines and distances to lattice lines and mixes palette colours by the result. For a
 * pattern to repeat, it must fit the texture a whole number of times: a noise divisor times its
 * period has to make 256, as x / 32 with period 8, and a sine needs whole cycles.
 * MakeGreetingTexture instead starts from a finished stone and engraves text into it with
 * PaintWrapped.
 */
#include "textures.h"

#include <cmath>

#include "noise.h"
#include "paint.h"
#include "typeset.h"

namespace {

using namespace palette;
constexpr int S = TextureSize;

Canvas Blank() { return MakeCanvas(S, S, Night); }

// Distance to the nearest line of a square lattice of the given spacing, wrapping.
double LineDistance(double coordinate, double spacing) {
  // Takes coordinates from 0 up, as fmod keeps the sign. Callers pass x + 0.5 so that the texels
  // on both sides of a line are equally far: at spacing 64, 63.5 and 64.5 both give 0.5.
  const double m = std::fmod(coordinate, spacing);
  return std::fmin(m, spacing - m);
}

// Paints a mask into a texture, wrapping around its edges.
void PaintWrapped(Canvas& canvas, const Mask& mask, int x, int y, Rgb colour, double opacity) {
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      const double c = mask.At(mx, my) * opacity;
      if (c <= 0) continue;
      // The remainder keeps its sign in C++, hence the second step: -3 stays -3, then becomes 253.
      Rgb& pixel = canvas.At(((x + mx) % S + S) % S, ((y + my) % S + S) % S);
      pixel = Mix(pixel, colour, Clamp01(c));
    }
  }
}

}  // namespace

Canvas MakeTunnelTexture() {
  // Metal panels, four along and four around, with lit seams and rivets.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double px = std::fmod(x, 64.0), py = std::fmod(y, 64.0);
    const int cellX = x / 64, cellY = y / 64;
    // Each of the 16 panels has its own seed, 5 to 20; the jump in the grain falls on the seam
    // between panels.
    const double grain = TileFbm(x / 16.0, y / 16.0, 16, 4, 5 + cellX * 4 + cellY);
    const double scratch = TileNoise(x / 2.0, y / 32.0, 128, 8, 9);
    Rgb metal = Mix(Violet * 0.75, Mix(Violet, Rose, 0.5) * 1.1, grain) * (0.8 + 0.35 * scratch);
    // Bevels: light from the top left.
    if (px < 3 || py < 3) metal = metal * 1.45;
    if (px > 60 || py > 60) metal = metal * 0.55;
    const double seam = std::fmin(LineDistance(x + 0.5, 64), LineDistance(y + 0.5, 64));
    metal = metal + Teal * (std::exp(-seam * seam / 2.0) * 1.1) + Ice * (std::exp(-seam * seam / 0.5) * 0.5);
    // A glowing strip across every other panel.
    if ((cellX + cellY) % 2 == 0 && py > 28 && py < 36) metal = metal + Amber * (0.8 * std::sin((py - 28) / 8 * Pi));
    // Rivets in the corners.
    for (double rx : {8.0, 56.0}) {
      for (double ry : {8.0, 56.0}) {
        const double d = std::sqrt((px - rx) * (px - rx) + (py - ry) * (py - ry));
        // Solid within 2 texels of the rivet's centre, fading to nothing at 3.
        if (d < 3) metal = Mix(metal, Ice * (0.9 - 0.15 * d), Clamp01(3 - d));
      }
    }
    return metal;
  });
  return canvas;
}

Canvas MakePlaneTexture() {
  // Marble floor tiles of 32 texels with warm light in the joints.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const int tile = (x / 32) + (y / 32) * 8;
    const double n = TileFbm(x / 32.0, y / 32.0, 8, 5, 71);
    // The power 0.3 lifts values towards 1, 0.5 to about 0.81, which leaves thin veins where the
    // sine crosses zero.
    const double vein = std::pow(std::fabs(std::sin((x + y) * 0.05 + n * 9.0)), 0.3);
    const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
    Rgb c = dark ? Mix(Night, Indigo, 1 - vein) * 1.2 : Mix(Violet * 0.8, Rose * 0.8, (1 - vein) * 0.8);
    c = c * (0.9 + 0.2 * HashUnit(tile, 0, 72));
    const double joint = std::fmin(LineDistance(x + 0.5, 32), LineDistance(y + 0.5, 32));
    c = Mix(c, Amber, std::exp(-joint * joint / 1.5) * 0.85);
    return c;
  });
  return canvas;
}

Canvas MakeGridTexture() {
  // Neon lines every 32 texels over a dark, softly lit field.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double glowX = LineDistance(x + 0.5, 32), glowY = LineDistance(y + 0.5, 32);
    const double field = 0.5 + 0.5 * std::sin(x * 2 * Pi / 256) * std::sin(y * 2 * Pi / 256);
    Rgb c = Mix(Night, Indigo * 1.4, field);
    // A sharp core plus a weak halo; the halo falls with the distance itself, not its square, so
    // it reaches further.
    c = c + Rose * (std::exp(-glowX * glowX / 2.5) + 0.35 * std::exp(-glowX / 4.0));
    c = c + Teal * (std::exp(-glowY * glowY / 2.5) + 0.35 * std::exp(-glowY / 4.0));
    // Small just where both lines are near, which puts a white spot on each crossing.
    const double dot = std::sqrt(glowX * glowX + glowY * glowY);
    c = c + White * (std::exp(-dot * dot / 3.0) * 0.8);
    return c;
  });
  return canvas;
}

Canvas MakePotentialTexture() {
  // Columns are distance (rings), rows are direction (spokes): soft bands of the
  // dusk colours along the columns, crossed by fine stripes along the rows.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double ring = 0.5 + 0.5 * std::sin(x * 2 * Pi / 256 * 3);
    const double fine = 0.5 + 0.5 * std::sin(x * 2 * Pi / 256 * 12);
    const double spoke = 0.5 + 0.5 * std::cos(y * 2 * Pi / 256 * 8);
    Rgb c = DuskRamp(0.15 + 0.8 * ring);
    // Between the spokes the base falls to 0.55 and the fine teal stripes come in; where spoke is
    // 1 they vanish.
    c = c * (0.55 + 0.45 * spoke) + Teal * (0.25 * fine * (1 - spoke));
    return c;
  });
  return canvas;
}

Canvas MakeChromeTexture() {
  // A fake reflection: sky above a bright horizon over dark ground, repeated twice down.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    // The added 128 keeps fmod's input positive where the sine pulls row 0 up to 8 below zero, and
    // as one full period it doesn't move the pattern.
    const double t = std::fmod(y + 128 + 8 * std::sin(x * 2 * Pi / 256 * 2), 128.0) / 128.0;
    Rgb c;
    // Each branch rescales its own span to 0..1: t = 0.475 gives 0.025 / 0.05 = 0.5. The colours
    // meet at 0.45 and 0.5, but at 0.56 Rose drops to 0.6 of its brightness, a hard edge for the
    // ground.
    if (t < 0.45) c = Mix(Ice, Violet, t / 0.45);
    else if (t < 0.5) c = Mix(Violet, Gold * 1.2, (t - 0.45) / 0.05);
    else if (t < 0.56) c = Mix(Gold * 1.2, Rose, (t - 0.5) / 0.06);
    else c = Mix(Rose * 0.6, Night, (t - 0.56) / 0.44);
    const double facet = LineDistance(x + 0.5, 32);
    return c * (0.8 + 0.2 * Clamp01(facet / 3));
  });
  return canvas;
}

Canvas MakeCopperTexture() {
  // Copper plates with traces of light running across them.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double n = TileFbm(x / 32.0, y / 32.0, 8, 5, 91);
    Rgb c = Mix(Coral * 0.5, Amber * 0.9, n) * (0.7 + 0.3 * TileNoise(x / 4.0, y / 64.0, 64, 4, 92));
    // Shifts the upright traces by 16 texels per plate row: 0, 16, 32, 48. A fifth row would shift
    // by 64, a full spacing, so the bottom still joins the top.
    const double tx = LineDistance(x + 0.5 + 16 * std::floor(y / 64.0), 64);
    const double ty = LineDistance(y + 0.5, 64);
    const double trace = std::fmin(tx, ty);
    c = Mix(c, Teal * 1.2, std::exp(-trace * trace / 3.0));
    if (trace > 2 && trace < 4) c = c * 0.6;
    return c;
  });
  return canvas;
}

Canvas MakePlanetTexture() {
  // Seas and lands that wrap around; u goes around the globe, v from pole to pole.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double n = TileFbm(x / 64.0, y / 64.0, 4, 6, 121);
    // One noise value drives coast, water and land: the narrow band from 0.5 to 0.54 makes a crisp
    // shore, the sea turns teal as n nears 0.5, and the ground brightens above 0.54.
    const double land = Smoothstep(0.5, 0.54, n);
    const double detail = TileFbm(x / 16.0, y / 16.0, 16, 3, 122);
    const Rgb sea = Mix(Indigo, Teal * 0.7, Smoothstep(0.3, 0.5, n)) * (0.9 + 0.2 * detail);
    const Rgb ground = Mix(Coral * 0.8, Amber, detail) * (0.8 + 0.4 * Smoothstep(0.54, 0.7, n));
    Rgb c = Mix(sea, ground, land);
    // The offset of 7 is a whole number of lattice steps, so the clouds still wrap.
    const double cloud = Smoothstep(0.55, 0.75, TileFbm(x / 32.0 + 7, y / 32.0, 8, 5, 123));
    return Mix(c, Ice, cloud * 0.7);
  });
  return canvas;
}

Canvas MakeMoonTexture() {
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const CellHit crater = TileCells(x / 32.0, y / 32.0, 8, 131);
    const double n = TileFbm(x / 32.0, y / 32.0, 8, 5, 132);
    Rgb c = Mix(Violet * 0.7, Ice * 0.85, n);
    // The cell's id sets the radius, from 0.25 to just under 0.45: id % 100 = 50 gives 0.35, about
    // 11 texels at 32 per unit.
    const double r = 0.25 + 0.2 * (crater.id % 100) / 100.0;
    if (crater.nearest < r) c = c * (0.6 + 0.4 * crater.nearest / r);
    if (crater.nearest > r && crater.nearest < r + 0.06) c = c * 1.25;
    return c;
  });
  return canvas;
}

Canvas MakeWallTexture() {
  // Hexagonal cells with lit rims: the wall behind the particles.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const CellHit cell = TileCells(x / 32.0, y / 32.0, 8, 141);
    // Falls to zero where two cell points are equally near, which is the border between cells.
    const double rim = cell.second - cell.nearest;
    const double n = TileFbm(x / 16.0, y / 16.0, 16, 3, 142);
    Rgb c = Mix(Night, Indigo * 1.5, n) * (0.7 + 0.5 * (cell.id % 7) / 7.0);
    // The two glows fall to 1/e at 0.05 and 0.02, about 1.6 and 0.6 texels, so a thin rose line
    // lies inside a wider violet one.
    c = c + Violet * (std::exp(-rim * rim * 400.0) * 0.9) + Rose * (std::exp(-rim * rim * 2500.0) * 0.6);
    if (cell.id % 11 == 0) c = c + Teal * (0.5 * (1 - Clamp01(cell.nearest * 2)));
    return c;
  });
  return canvas;
}

Canvas MakeCrystalTexture() {
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    // Periods 32 and 4 match the divisors 8 and 64, which stretch the streaks eight times longer
    // down than across.
    const double streak = TileFbm(x / 8.0, y / 64.0, 32, 4, 4, 151);
    const double band = 0.5 + 0.5 * std::sin(y * 2 * Pi / 256 * 2);
    Rgb c = Mix(Teal * 0.5, Ice, streak) * (0.7 + 0.5 * band);
    c = c + Rose * (Smoothstep(0.7, 0.9, streak) * 0.5);
    return c;
  });
  return canvas;
}

Canvas MakeRibbedTexture() {
  // Bands around the cylinder, each with a lit ridge, and a light strip along it.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double rib = std::fmod(y, 32.0) / 32.0;
    const double ridge = std::sin(rib * Pi);
    const double n = TileFbm(x / 32.0, y / 32.0, 8, 4, 161);
    Rgb c = Mix(Violet * 0.6, Ice * 0.9, ridge * ridge) * (0.85 + 0.3 * n);
    // A teal joint of four rows: 30, 31, 0 and 1 of each 32.
    if (rib > 0.92 || rib < 0.04) c = Teal * 1.1;
    const double strip = LineDistance(x + 0.5, 128);
    c = c + Gold * (std::exp(-strip * strip / 30.0) * 0.6);
    return c;
  });
  return canvas;
}

Canvas MakeStripeTexture() {
  // Diagonal candy stripes for the knot's tube.
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double t = std::fmod(x + y + 512.0, 64.0) / 64.0;
    const Rgb a = Rose, b = Gold;
    Rgb c = t < 0.5 ? a : b;
    // Distance in texels along a row to the nearest colour change, at t = 0, 0.5 or 1. The white
    // line is half mixed at distance 1 and gone at 2.
    const double edge = std::fmin(std::fabs(t - 0.5), std::fmin(t, 1 - t)) * 64;
    c = Mix(White, c, Clamp01(edge / 2.0));
    const double shade = 0.6 + 0.4 * std::sin(y * 2 * Pi / 256 * 4);
    return c * shade;
  });
  return canvas;
}

Canvas MakeGrassTexture() {
  // Night grass: dark blue-green with lighter blades and a little moss.
  Canvas canvas = Blank();
  const Rgb deep = {0.03, 0.09, 0.09}, light = {0.16, 0.34, 0.27};
  Shade(canvas, [&](int x, int y) {
    const double n = TileFbm(x / 32.0, y / 32.0, 8, 5, 171);
    const double blades = TileNoise(x / 1.0, y / 8.0, 256, 32, 172);
    const double blades2 = TileNoise(x / 2.0 + 0.5, y / 4.0, 128, 64, 173);
    // Squaring the blades keeps weak ones dark. With noise from 0 to 1 the sum runs from -0.15 to
    // 1.25, hence the clamp.
    return Mix(deep, light, Clamp01(n * 0.7 + blades * blades * 0.5 + blades2 * 0.2 - 0.15));
  });
  return canvas;
}

Canvas MakeStoneTexture(uint32_t seed, Rgb tint) {
  // Speckled granite with weathered patches.
  Canvas canvas = Blank();
  Shade(canvas, [&](int x, int y) {
    const double n = TileFbm(x / 32.0, y / 32.0, 8, 6, seed);
    // One hash value decides both kinds of speck, so a texel can't be light and dark at once.
    const double speck = HashUnit(x, y, seed + 1);
    Rgb c = tint * (0.55 + 0.5 * n);
    if (speck > 0.92) c = c * 1.35;
    if (speck < 0.06) c = c * 0.6;
    const double moss = Smoothstep(0.6, 0.75, TileFbm(x / 64.0, y / 64.0, 4, 4, seed + 2));
    return Mix(c, Rgb{0.12, 0.22, 0.16}, moss * 0.6);
  });
  return canvas;
}

Canvas MakeCobbleTexture() {
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const CellHit cell = TileCells(x / 32.0, y / 32.0, 8, 181);
    const double gap = cell.second - cell.nearest;
    const double n = TileFbm(x / 16.0, y / 16.0, 16, 4, 182);
    Rgb stone = Mix(Rgb{0.22, 0.21, 0.28}, Rgb{0.48, 0.45, 0.52}, n) * (0.8 + 0.35 * (cell.id % 13) / 13.0);
    stone = stone * (0.75 + 0.35 * Clamp01(1 - cell.nearest));
    // Mortar up to a gap of 0.02, stone from 0.1, and a soft edge between.
    return Mix(Rgb{0.05, 0.05, 0.08}, stone, Smoothstep(0.02, 0.1, gap));
  });
  return canvas;
}

Canvas MakeMarbleTexture() {
  Canvas canvas = Blank();
  Shade(canvas, [](int x, int y) {
    const double turbulence = TileFbm(x / 64.0, y / 64.0, 4, 6, 191);
    // Two cycles across and three down let the slanted veins meet at the edges, while the
    // turbulence bends them. The zero crossings become the dark veins.
    const double vein = std::fabs(std::sin((x / 256.0 * 2 + y / 256.0 * 3) * 2 * Pi + turbulence * 10.0));
    const double fine = std::fabs(std::sin((x / 256.0 * 5 - y / 256.0 * 2) * 2 * Pi + turbulence * 14.0));
    Rgb c = Mix(Rgb{0.92, 0.92, 0.96}, Rgb{0.80, 0.80, 0.90}, turbulence);
    c = Mix(Rgb{0.35, 0.32, 0.45}, c, Smoothstep(0.0, 0.25, vein));
    c = Mix(Rgb{0.55, 0.50, 0.60}, c, Smoothstep(0.0, 0.12, fine) * 0.5 + 0.5);
    return c;
  });
  return canvas;
}

Canvas MakeWoodTexture(uint32_t seed, Rgb tint) {
  // Grain along u: stretched noise and growth rings.
  Canvas canvas = Blank();
  Shade(canvas, [&](int x, int y) {
    // Each axis has its own period: 128 * 2 and 8 * 32 both make 256, and the grain runs 16 times
    // longer along x.
    const double n = TileFbm(x / 128.0, y / 8.0, 2, 32, 5, seed);
    const double rings = 0.5 + 0.5 * std::sin(y * 2 * Pi / 256 * 12 + n * 12);
    const double knot = TileNoise(x / 64.0, y / 32.0, 4, 8, seed + 1);
    return tint * (0.5 + 0.35 * rings + 0.3 * n) * (0.8 + 0.3 * knot);
  });
  return canvas;
}

Canvas MakeBannerTexture() {
  // Deep red cloth with golden hems and the crescent of the show.
  Canvas canvas = Blank();
  const Rgb cloth = {0.45, 0.06, 0.14};
  Shade(canvas, [&](int x, int y) {
    const double weave = 0.9 + 0.1 * ((x + y) % 2) + 0.08 * TileNoise(x / 4.0, y / 4.0, 64, 201);
    Rgb c = cloth * weave;
    const double hem = LineDistance(y + 0.5, 256);
    // Full gold from 4 to 10 texels in from the edge, a faint tint on the rest of the 14.
    if (hem < 14) c = Mix(c, Gold * 0.9, hem > 4 && hem < 10 ? 1.0 : 0.3);
    const double dx = x - 128.0, dy = y - 128.0;
    const double d1 = std::sqrt(dx * dx + dy * dy);
    const double d2 = std::sqrt((dx - 18) * (dx - 18) + (dy + 12) * (dy + 12));
    // A disc of radius 58 minus one of radius 50 shifted right by 18 and up by 12. At x = 80, y =
    // 128, d1 is 48 and d2 about 67, so both factors are 1 and the texel is gold; at x = 150, d2
    // is about 13 and the cloth stays.
    const double crescent = Clamp01(58 - d1) * Clamp01(d2 - 50);
    c = Mix(c, Gold, crescent);
    // A diamond reaching 10 texels to each side and about 17 up and down, as the factor 0.6
    // stretches it in height.
    const double star = std::fabs(dx - 34) + std::fabs(dy + 30) * 0.6;
    if (star < 10) c = Mix(c, Gold, Clamp01(10 - star));
    return c;
  });
  return canvas;
}

Canvas MakeGreetingTexture(int index, const char* name) {
  Canvas canvas = MakeStoneTexture(400 + index, Rgb{0.46, 0.45, 0.52});
  // A raised border and an engraved panel.
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const int edge = std::min(std::min(x, S - 1 - x), std::min(y, S - 1 - y));
      // Lit at 14 and 15 texels from the edge, shaded at 16 and 17, which reads as a raised line.
      if (edge >= 14 && edge <= 17) canvas.At(x, y) = canvas.At(x, y) * (edge < 16 ? 1.35 : 0.55);
    }
  }
  const Mask heading = TypesetLine(Typeface::Sans, "greetings to", 22, 1);
  const Mask title = TypesetToFit(Typeface::Display, name, 200, 84, 80, 1);
  const Rgb carved = {0.10, 0.09, 0.14};
  const Rgb gilt = Gold * 0.95;
  // Engraving: a dark cut, a light lip below it, gold leaf in the cut for the name.
  const int hy = 52, ty = 96 + (84 - title.height) / 2;
  // The order matters: each layer covers the one before, so the light lip shows just where the
  // shifted cut leaves it bare.
  PaintWrapped(canvas, heading, CentredX(128, heading) + 1, hy + 1, Ice * 0.8, 0.6);
  PaintWrapped(canvas, heading, CentredX(128, heading), hy, carved, 0.9);
  PaintWrapped(canvas, title, CentredX(128, title) + 2, ty + 2, Ice * 0.7, 0.5);
  PaintWrapped(canvas, title, CentredX(128, title), ty, carved, 1.0);
  // At 0.8 the gilt lets some of the dark cut through, and its shift of -1 leaves a dark edge at
  // the lower right.
  PaintWrapped(canvas, title, CentredX(128, title) - 1, ty - 1, gilt, 0.8);
  return canvas;
}
