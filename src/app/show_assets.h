#pragma once
// What the show draws: the picture slots and the six scenes, loaded once from the
// datafile's archive and kept until the program ends.
#include "formats/picture.h"
#include "scene/scene.h"

struct ShowPictures {
  Picture boom[4];
  Picture brighten;
  Picture tunnel, potential, grid, plane;  // 256 x 256 textures
  Picture warning;
  Picture interf1, interf2;  // full-screen images
  Picture echo, feat, foxtrot;
  Picture credits[8];  // c_alpha1, c_alpha2, c_bravo1 ... c_kilo2
  Picture title[2];    // "ves" and "per"
  Picture words[4];    // full-screen images
  Picture notFact;
};

struct ShowScenes {
  Scene spin1, spin2, sphere, particle, capsule, cemetery;
};

extern ShowPictures Pictures;
extern ShowScenes Scenes;

// The pixels of a picture that an effect reads as a whole 320 x 200 image, or null
// when the picture has another size (the effect then leaves that step out).
const uint32_t* FullScreenPixels(const Picture& picture);

// Gives back every picture and scene (tests and tools that run the show again; the
// show itself keeps them to the end).
void ReleaseShowAssets();
