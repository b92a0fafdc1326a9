#pragma once
// What the show must do, written down here once for the show's tests, on its own
// and not read from the show's table: each scene's end order and pacing, the
// intro's steps, the rows that flash, and which entry fills which slot.
#include <cstdint>
#include <vector>

#include "app/show_table.h"  // the slot names only

namespace showtest {

// Scene k's end order is entry k - 1; its first order is the one before (0 for scene 1).
inline constexpr uint16_t EndOrders[19] = {4, 6, 7, 8, 9, 10, 14, 16, 18, 22, 24, 28, 29, 33, 35, 37, 39, 43, 44};

// A paced scene pads each frame's drawing to its budget; 0: not paced.
inline constexpr uint16_t BudgetsMs[19] = {0, 0, 33, 0, 0, 0, 25, 25, 25, 25, 25, 25, 0, 0, 0, 0, 0, 0, 0};
inline constexpr int PlaneScene = 12;  // its wait comes after the picture, before the flashes

// The intro: 128 frames fading in (brightness 2i, 3 ms each), 51 at 255 (100 ms
// each), 128 fading out (3 ms each), 1000 ms, and the last frame once more.
inline constexpr int IntroFrames = 128 + 51 + 128 + 1;
inline uint16_t IntroBrightness(int frame) {
  if (frame < 128) return static_cast<uint16_t>(2 * frame);
  if (frame < 128 + 51) return 255;
  if (frame < 128 + 51 + 128) return static_cast<uint16_t>(2 * (127 - (frame - 179)));
  return 0;
}
// The wait that follows intro frame `frame` before the next one is presented.
inline uint32_t IntroWaitAfterMs(int frame) {
  if (frame < 128) return 3;
  if (frame < 128 + 51) return 100;
  if (frame < 128 + 51 + 128 - 1) return 3;
  return 3 + 1000;  // the last fading frame's 3 ms, then the 1000 ms before the final frame
}

// Does scene `scene` flash (turn the whole frame white) at (order, row)?
inline bool Flashes(int scene, uint16_t order, uint16_t row) {
  switch (scene) {
    case 4: return row == 0 || row == 1 || row == 33;
    case 5:
      for (uint16_t r : {0, 1, 33, 37, 41, 45, 48, 50, 52, 54, 56, 58, 60, 62}) {
        if (row == r) return true;
      }
      return false;
    case 6: return row == 0 || row == 1 || row == 9;
    case 9: return order == 17 && row >= 48 && row % 2 == 1;
    case 10: return row % 16 == 8;
    case 12: return ((order == 24 || order == 25) && row % 8 == 0) || (order == 27 && row % 2 == 0);
    case 13: return row >= 48 && row <= 63 && row % 2 == 1;
    case 15: return order == 34 && row >= 48 && row % 2 == 1;
    default: return false;
  }
}

struct SlotEntry {
  PictureSlot slot;
  const char* entry;
};
inline const std::vector<SlotEntry>& PictureSlotEntries() {
  static const std::vector<SlotEntry> slots = {
      {PictureBoom0, "gfx/pictures/boom0.tga"},      {PictureBoom1, "gfx/pictures/boom1.tga"},
      {PictureBoom2, "gfx/pictures/boom2.tga"},      {PictureBoom3, "gfx/pictures/boom3.tga"},
      {PictureBrighten, "gfx/pictures/brighten.tga"}, {PictureTunnel, "gfx/2d_tex/tunnel.tga"},
      {PicturePotential, "gfx/2d_tex/potential.tga"}, {PictureGrid, "gfx/2d_tex/grid.tga"},
      {PicturePlane, "gfx/2d_tex/plane.tga"},         {PictureWarning, "gfx/warning.tga"},
      {PictureInterf1, "gfx/fxpix/interf1.tga"},      {PictureInterf2, "gfx/fxpix/interf2.tga"},
      {PictureEcho, "gfx/texts/echo.tga"},            {PictureFeat, "gfx/texts/feat.tga"},
      {PictureFoxtrot, "gfx/texts/foxtrot.tga"},      {PictureCredit1, "gfx/texts/c_alpha1.tga"},
      {PictureCredit2, "gfx/texts/c_alpha2.tga"},     {PictureCredit3, "gfx/texts/c_bravo1.tga"},
      {PictureCredit4, "gfx/texts/c_bravo2.tga"},     {PictureCredit5, "gfx/texts/c_delta1.tga"},
      {PictureCredit6, "gfx/texts/c_delta2.tga"},     {PictureCredit7, "gfx/texts/c_kilo1.tga"},
      {PictureCredit8, "gfx/texts/c_kilo2.tga"},      {PictureTitle1, "gfx/texts/_ves.tga"},
      {PictureTitle2, "gfx/texts/_per.tga"},          {PictureWords0, "gfx/texts/0here.tga"},
      {PictureWords1, "gfx/texts/1comes.tga"},        {PictureWords2, "gfx/texts/2the.tga"},
      {PictureWords3, "gfx/texts/3pain.tga"},         {PictureNotFact, "gfx/texts/not_fact.tga"},
  };
  return slots;
}

struct ModelEntries {
  ShowModel model;
  const char* scene;                   // the 3DS entry
  int cameras;                         // cameras 0 .. cameras - 1 are drawn
  std::vector<const char*> textures;  // texture slot 0, 1, ...
};
inline const std::vector<ModelEntries>& SceneSlotEntries() {
  static const std::vector<ModelEntries> scenes = {
      {ModelSpin1, "3d/spin1/spin1.3ds", 1, {"3d/spin1/spin1.tga"}},
      {ModelSpin2, "3d/spin2/spin2.3ds", 1, {"3d/spin2/spin2.tga"}},
      {ModelSphere, "3d/sphere/sphere.3ds", 1, {"3d/sphere/big.tga", "3d/sphere/small.tga"}},
      {ModelParticle, "3d/particle/particle.3ds", 1, {"3d/particle/wall.tga", "3d/particle/spike.tga"}},
      {ModelCapsule, "3d/capsule/capsule.3ds", 2, {"3d/capsule/cylinder.tga", "3d/capsule/knot.tga"}},
      {ModelCemetery,
       "3d/cemetery/cemetery.3ds",
       18,
       {"3d/cemetery/grass.tga", "3d/cemetery/stone.tga", "3d/cemetery/marble.tga", "3d/cemetery/_greet01.tga",
        "3d/cemetery/wood2.tga", "3d/cemetery/banner.tga", "3d/cemetery/marble.tga", "3d/cemetery/_greet02.tga",
        "3d/cemetery/_greet03.tga", "3d/cemetery/_greet04.tga", "3d/cemetery/_greet05.tga",
        "3d/cemetery/_greet06.tga", "3d/cemetery/_greet07.tga", "3d/cemetery/stone2.tga", "3d/cemetery/wood1.tga",
        "3d/cemetery/_greet08.tga", "3d/cemetery/_greet09.tga", "3d/cemetery/_greet10.tga",
        "3d/cemetery/_greet11.tga", "3d/cemetery/_greet12.tga", "3d/cemetery/_greet13.tga",
        "3d/cemetery/_greet14.tga", "3d/cemetery/_greet15.tga", "3d/cemetery/_greet16.tga"}},
  };
  return scenes;
}

}  // namespace showtest
