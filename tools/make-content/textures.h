#pragma once
// The 256 x 256 textures of the 2D effects and the scenes. Every one repeats
// without a seam: all that is drawn is periodic over 256 texels both ways.
#include "canvas.h"

constexpr int TextureSize = 256;

Canvas MakeTunnelTexture();
Canvas MakePlaneTexture();
Canvas MakeGridTexture();
Canvas MakePotentialTexture();

Canvas MakeChromeTexture();    // spin1
Canvas MakeCopperTexture();    // spin2
Canvas MakePlanetTexture();    // sphere: big
Canvas MakeMoonTexture();      // sphere: small
Canvas MakeWallTexture();      // particle: wall
Canvas MakeCrystalTexture();   // particle: spike
Canvas MakeRibbedTexture();    // capsule: cylinder
Canvas MakeStripeTexture();    // capsule: knot

Canvas MakeGrassTexture();
Canvas MakeStoneTexture(uint32_t seed, Rgb tint);
Canvas MakeCobbleTexture();
Canvas MakeMarbleTexture();
Canvas MakeWoodTexture(uint32_t seed, Rgb tint);
Canvas MakeBannerTexture();
// A greeting engraved in a stone: "greetings to" and the name.
Canvas MakeGreetingTexture(int index, const char* name);
