// Scene frames built here from what each scene is written to draw, with the
// effects themselves: the counters' starting values and steps, the pictures and
// scenes each draws, its cameras, frame numbers and blur passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/program_handles.h"
#include "app/scene_scripts.h"
#include "app/show_assets.h"
#include "app/show_loading.h"
#include "app/show_random.h"
#include "archive/archive_reader.h"
#include "archive/datafile.h"
#include "base/frame_buffer.h"
#include "display/display.h"
#include "display/display_settings.h"
#include "fx/blits.h"
#include "fx/lookup_tables.h"
#include "fx/polar_pattern.h"
#include "fx/ray_casters.h"
#include "fx/ring_interference.h"
#include "fx/ripple.h"
#include "fx/roto_zoom.h"
#include "fx/sine_warp.h"
#include "fx/warp_grid.h"
#include "scene/scene_render.h"
#include "show_fixture.h"

namespace {

std::vector<uint32_t> Frame() { return std::vector<uint32_t>(FrameBuffer, FrameBuffer + FramePixels); }

std::vector<uint32_t> Draw(int scene, uint16_t order, uint16_t row) {
  FillFrame(0);
  DrawScene(scene, order, row);
  DrawSceneFlashes(scene, order, row);
  return Frame();
}

// S(k) of the scene descriptions.
int S(int k) { return SineTable255[k & 255]; }

void Centres(int t, uint16_t c[4]) {
  c[0] = static_cast<uint16_t>(S(2 * t + 10) + 160);
  c[1] = static_cast<uint16_t>(S(4 * t + 10) + 100);
  c[2] = static_cast<uint16_t>(S(8 * t) + 160);
  c[3] = static_cast<uint16_t>(S(2 * t) + 100);
}

// The particle scene's glow points at frame T = 4 x 64 + 40: point k at 20 x (sin(T/2 + k),
// sin(T/3 + k), sin(T/5 + k/2)), radians, worked out on a calculator for three points.
void ExpectParticleGlowPointsOfFrame296() {
  struct Point {
    int k;
    float x, y, z;
  } const points[] = {{0, -6.7667f, -19.1447f, 9.4171f}, {1, -19.4930f, -15.2128f, -0.1948f}, {100, 3.6950f, -13.5790f, 13.7166f}};
  EXPECT_EQ(LastGlowPoint, 100);
  for (const Point& p : points) {
    EXPECT_NEAR(GlowPoints[p.k].x, p.x, 1e-3) << "point " << p.k;
    EXPECT_NEAR(GlowPoints[p.k].y, p.y, 1e-3) << "point " << p.k;
    EXPECT_NEAR(GlowPoints[p.k].z, p.z, 1e-3) << "point " << p.k;
  }
}

class SceneFrames : public showtest::LoadedShowTest {};

// Scene 3: angle a from 255 and zoom z from 64, each one less a frame; the work
// buffer grey at 255 - 4 x row.
TEST_F(SceneFrames, TheGreyRectangleTurnsAndShrinksAFrameAtATime) {
  StartScene(3);
  for (int k = 0; k < 6; ++k) {
    const uint16_t row = static_cast<uint16_t>(4 * k + 1);
    const std::vector<uint32_t> drawn = Draw(3, 6, row);
    FillFrame(0);
    FillWork(static_cast<uint8_t>(255 - 4 * row));
    RotoZoom(WorkBuffer, static_cast<uint8_t>(255 - k), static_cast<uint8_t>(64 - k));
    EXPECT_EQ(drawn, Frame()) << "frame " << k;
  }
}

// Scenes 7 and 12 start with the eye at the origin, unturned, over their own texture.
TEST_F(SceneFrames, TunnelAndPlaneStartFromTheOriginOverTheirTextures) {
  const Vector3 origin = MakeVector(0, 0, 0);
  EyePosition = origin;
  EyeAngles = origin;
  StartScene(7);
  std::vector<uint32_t> drawn = Draw(7, 10, 0);
  FillFrame(0);
  CastTunnelGrid(origin, MatRotateXYZ(MatIdentity(), origin));
  RenderWarpGrid(Pictures[PictureTunnel]);
  EXPECT_EQ(drawn, Frame()) << "tunnel";

  EyePosition = MakeVector(3, 3, 3);
  StartScene(12);
  drawn = Draw(12, 24, 1);
  FillFrame(0);
  CastPlaneGrid(origin, MatRotateXYZ(MatIdentity(), origin));
  RenderWarpGrid(Pictures[PicturePlane]);
  EXPECT_EQ(drawn, Frame()) << "plane";
}

// Scene 8: K1 from 0 up by 8, K2 from 0 down by 4; spin1 at (order - 14) x 64 + row;
// in order 15 blurred row div 2 + 1 times up to the middle, (64 - row) div 2 + 1 after.
TEST_F(SceneFrames, TheWarpedGridMovesItsPhasesAndBlursInItsSecondOrder) {
  struct Case {
    uint16_t order, row;
    int passes;
  };
  const Case cases[] = {{14, 3, 0}, {14, 63, 0}, {15, 0, 1}, {15, 10, 6}, {15, 31, 16}, {15, 32, 17}, {15, 63, 1},
                        {16, 2, 0}};
  for (const Case& c : cases) {
    StartScene(8);
    for (int k = 0; k < 3; ++k) Draw(8, c.order, c.row);
    const std::vector<uint32_t> drawn = Draw(8, c.order, c.row);
    FillFrame(0);
    SineWarpGrid(3 * 8, static_cast<uint32_t>(-3 * 4));
    RenderWarpGrid(Pictures[PictureGrid]);
    RenderScene(Scenes[ModelSpin1], 0, static_cast<uint16_t>((c.order - 14) * 64 + c.row), FrameBuffer);
    for (int pass = 0; pass < c.passes; ++pass) BlurRows();
    EXPECT_EQ(drawn, Frame()) << "order " << c.order << " row " << c.row;
  }
}

// Scene 9: t from 0 up by 2; rings about the two centres over interf1.
// Scene 11: the same centres and steps; interf2 rippled with wave origin (t, t) and
// density 230 into the work buffer, bands inverted where the mask is clear.
TEST_F(SceneFrames, RingsAndBandsFollowTheirCentres) {
  for (int scene : {9, 11}) {
    StartScene(scene);
    for (int k = 0; k < 5; ++k) {
      const std::vector<uint32_t> drawn = Draw(scene, scene == 9 ? 16 : 22, static_cast<uint16_t>(k));
      const int t = 2 * k;
      uint16_t c[4];
      Centres(t, c);
      FillFrame(0);
      if (scene == 9) {
        RingInterference(RingTable, c[0], c[1], c[2], c[3]);
        InvertByMask(Pictures[PictureInterf1].pixels, MaskSense::InvertWhereSet);
      } else {
        RippleDistort(Pictures[PictureInterf2].pixels, static_cast<uint8_t>(t), static_cast<uint8_t>(t), 230);
        RingInterference(BandTable, c[0], c[1], c[2], c[3]);
        InvertByMask(WorkBuffer, MaskSense::InvertWhereClear);
      }
      EXPECT_EQ(drawn, Frame()) << "scene " << scene << " frame " << k;
    }
  }
}

// Scene 10: t from 0 up by 1, offset u from 0 down by 8; four points; spin2 at
// (order - 18) x 64 + row over the pattern.
TEST_F(SceneFrames, ThePolarPatternMovesItsPointsAndOffset) {
  StartScene(10);
  for (int k = 0; k < 5; ++k) {
    const uint16_t order = 19, row = static_cast<uint16_t>(30 + k);  // no flash row among them
    const std::vector<uint32_t> drawn = Draw(10, order, row);
    const int t = k;
    const PolarPoint points[4] = {
        {static_cast<uint8_t>(S(2 * t + 10) + 160), static_cast<uint8_t>(S(4 * t + 10) + 100)},
        {static_cast<uint8_t>(S(8 * t + 20) + 160), static_cast<uint8_t>(S(2 * t + 20) + 100)},
        {static_cast<uint8_t>(S(2 * t + 30) + 160), static_cast<uint8_t>(S(4 * t + 30) + 100)},
        {static_cast<uint8_t>(S(8 * t + 40) + 160), static_cast<uint8_t>(S(2 * t + 40) + 100)},
    };
    FillFrame(0);
    PolarPattern(points, static_cast<uint8_t>(-8 * k), Pictures[PicturePotential]);
    RenderScene(Scenes[ModelSpin2], 0, static_cast<uint16_t>(64 + row), FrameBuffer);
    EXPECT_EQ(drawn, Frame()) << "frame " << k;
  }
}

// Scene 13: words 0, 1, 2 for eight rows each, turned 16 and zoomed 8 more a row;
// words 3 from row 24, turned 16 and zoomed 4 more a row.
TEST_F(SceneFrames, TheWordsSpinAndZoomRowByRow) {
  struct Case {
    uint16_t row;
    PictureSlot word;
    uint8_t angle, zoom;
  };
  const Case cases[] = {{0, PictureWords0, 0, 1},    {3, PictureWords0, 48, 25},  {10, PictureWords1, 32, 17},
                        {20, PictureWords2, 64, 33}, {24, PictureWords3, 0, 1},   {30, PictureWords3, 96, 25},
                        {47, PictureWords3, 112, 93}, {60, PictureWords3, 64, 145}};
  for (const Case& c : cases) {
    const std::vector<uint32_t> drawn = Draw(13, 28, c.row);
    FillFrame(0);
    RotoZoom(Pictures[c.word].pixels, c.angle, c.zoom);
    EXPECT_EQ(drawn, Frame()) << "row " << c.row;
  }
}

// The 3D scenes: which scene, camera and frame each order and row draws, and the
// capsule's blur passes (row div 3 + 1 up to the middle, (64 - row) div 3 + 1 after).
TEST_F(SceneFrames, TheThreeDScenesDrawTheirCameraAndFrame) {
  struct Case {
    int scene;
    uint16_t order, row;
    bool drawn;
    ShowModel model;
    uint16_t camera, frame;
    int passes;
  };
  const Case cases[] = {
      {15, 33, 10, true, ModelSphere, 0, 10, 0},     {15, 34, 20, true, ModelSphere, 0, 84, 0},
      {16, 35, 10, true, ModelCapsule, 0, 10, 4},    {16, 36, 40, true, ModelCapsule, 1, 40, 9},
      {16, 37, 5, false, ModelCapsule, 0, 0, 2},     {17, 37, 20, true, ModelCemetery, 0, 20, 0},
      {17, 38, 20, true, ModelCemetery, 1, 20, 0},   {17, 39, 3, false, ModelCemetery, 0, 0, 0},
      {18, 39, 0, true, ModelCemetery, 2, 0, 0},     {18, 40, 130, true, ModelCemetery, 8, 2, 0},
      {18, 42, 255, true, ModelCemetery, 17, 63, 0}, {18, 43, 0, false, ModelCemetery, 0, 0, 0},
      {14, 33, 40, true, ModelParticle, 0, 296, 0},  // the end frame (4 x 64 + 40): no credits
  };
  for (const Case& c : cases) {
    StartScene(c.scene);
    const std::vector<uint32_t> drawn = Draw(c.scene, c.order, c.row);
    FillFrame(0);
    if (c.drawn) {
      if (c.model == ModelSphere) Scenes[ModelSphere].wobblePhase = static_cast<uint8_t>(c.frame);
      // The scene's own glow points, once they are seen to sit where they should.
      if (c.model == ModelParticle) ExpectParticleGlowPointsOfFrame296();
      RenderScene(Scenes[c.model], c.camera, c.frame, FrameBuffer);
    }
    for (int pass = 0; pass < c.passes; ++pass) BlurRows();
    EXPECT_EQ(drawn, Frame()) << "scene " << c.scene << " order " << c.order << " row " << c.row;
  }
}

}  // namespace
