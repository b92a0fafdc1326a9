#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/frame_buffer.h"
#include "raster/depth_buffer.h"
#include "raster/textured_triangle.h"
#include "scene/scene_render.h"
#include "scene_fixture.h"

namespace {

using namespace scenetest;

constexpr uint32_t Red = 0x00FF0000;
constexpr uint32_t Grey = 0x00646464;  // a glow's centre on black

std::vector<uint32_t> Frame() { return std::vector<uint32_t>(FramePixels, 0); }
uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[y * FrameWidth + x]; }
int Written(const std::vector<uint32_t>& frame) {
  int n = 0;
  for (uint32_t p : frame) n += p != 0;
  return n;
}

// Tracks: 0 camera, 1 camera target, then one per object from 2 on, each still
// (one position key at 0); eye (0, 0, 0) looking along +z with field of view 45.
struct TestScene {
  Scene* scene;
  TestScene(int objects, int extraTracks = 0) : scene(NewTestScene(objects, 2 + objects + extraTracks)) {
    SetCamera(*scene, 0, 0, 1, MakeVector(0, 0, 0), MakeVector(0, 0, 10));
    for (int i = 0; i < objects; ++i) {
      SetPositions(scene->tracks[2 + i], {{0, MakeVector(0, 0, 0)}});
      scene->objects[i].trackIndex = static_cast<uint16_t>(2 + i);
    }
    SetPlainTexture(*scene, 0, Red);
  }
  ~TestScene() { DeleteTestScene(scene); }
  Scene& operator*() { return *scene; }
  Scene* operator->() { return scene; }
  Track& TrackOf(int object) { return scene->tracks[2 + object]; }
};

SceneVertex Vertex(float x, float y, float z) { return {x, y, z, 0.5f, 0.5f}; }

// The camera example: R = (-1, 0, 0), U = (0, -1, 0), F = (0, 0, 1); the world
// point (1, 1, 10) is (-1, -1, 10) in camera space, at column 181, row 78 as a
// polygon vertex (mirrored) and at column 138, row 78 as a glow.
TEST(RenderScene, CameraExample) {
  TestScene s(1);
  // The point is the triangle's top vertex, so its row is drawn as one pixel.
  SetObject(*s, 0, {Vertex(1, 1, 10), Vertex(1, -1, 10), Vertex(-1, -1, 10)}, {{0, 1, 2, 0}}, 2);
  std::vector<uint32_t> frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  EXPECT_NEAR(s->projectionScale, 222.2222f, 1e-3);
  EXPECT_EQ(s->roll, 0);
  EXPECT_EQ(s->target.z, 10);
  EXPECT_EQ(At(frame, 181, 78), Red);
  EXPECT_EQ(At(frame, 180, 78), 0u);
  EXPECT_EQ(At(frame, 182, 78), 0u);
  EXPECT_EQ(At(frame, 181, 77), 0u);

  s->glowOn = 1;
  LastGlowPoint = 0;
  GlowPoints[0] = MakeVector(1, 1, 10);
  frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  EXPECT_EQ(At(frame, 138, 78), Grey);
  EXPECT_EQ(At(frame, 138 + 10, 78), 0u);
  EXPECT_NE(At(frame, 138 + 9, 78), 0u);
}

// Roll turns the image about the screen centre: a point to the right of the
// centre moves up or down, and the stored roll is in degrees.
TEST(RenderScene, CameraRoll) {
  TestScene s(1);
  SetKeys(s->tracks[0].channels[ChannelRoll], {{0, 90}});
  s->glowOn = 1;
  LastGlowPoint = 0;
  GlowPoints[0] = MakeVector(-2, 0, 10);  // camera space (2, 0, 10) before the roll
  std::vector<uint32_t> frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  EXPECT_EQ(s->roll, 90);
  // (2, 0) turned by RZ(90 degrees) is (0, 2): 44 pixels below the centre.
  EXPECT_EQ(At(frame, 160, 144), Grey);
}

// Camera-space depths of magnitude below 1 become 1 before the near clip.
TEST(RenderScene, DepthClampBeforeTheNearClip) {
  for (float depth : {0.5f, -0.5f}) {
    TestScene s(1);
    SetObject(*s, 0, {Vertex(-3, -3, depth), Vertex(3, -3, 20), Vertex(0, 3, 20)}, {{0, 1, 2, 0}}, 2);
    std::vector<uint32_t> frame = Frame();
    RenderScene(*s, 0, 0, frame.data());

    std::vector<uint32_t> expected = Frame();
    ClearDepthBuffer();
    // This camera's space is (-x, -y, z) of the world.
    DrawTexturedTriangle({3, 3, 1.0f, 0.5f, 0.5f}, {-3, 3, 20, 0.5f, 0.5f}, {0, -3, 20, 0.5f, 0.5f},
                         s->textureSlots[0].pixels, expected.data(), s->projectionScale);
    EXPECT_GT(Written(frame), 0) << depth;
    EXPECT_EQ(frame, expected) << depth;
  }
}

TEST(RenderScene, WobbleMovesOnlyObjectOne) {
  const struct {
    uint8_t on, phase;
    float y;
  } cases[] = {{0, 8, 0}, {1, 0, 0}, {1, 8, static_cast<float>(4 * std::sin(2.0))}, {1, 255, 0}};
  for (const auto& c : cases) {
    TestScene s(3);
    for (int i = 0; i < 3; ++i) SetObject(*s, i, {Vertex(1, 0, 5)}, {}, uint16_t(2 + i));
    s->wobbleOn = c.on;
    s->wobblePhase = c.phase;
    std::vector<uint32_t> frame = Frame();
    RenderScene(*s, 0, 0, frame.data());
    const float expected = c.phase == 255 && c.on ? static_cast<float>(4 * std::sin(255 / 4.0)) : c.y;
    EXPECT_FLOAT_EQ(s->objects[1].workVertices[0].y, expected) << int(c.on) << " " << int(c.phase);
    EXPECT_EQ(s->objects[0].workVertices[0].y, 0);
    EXPECT_EQ(s->objects[2].workVertices[0].y, 0);
    EXPECT_EQ(s->objects[1].workVertices[0].x, 1);
  }
}

// The parent number indexes the objects: a lower index gives this frame's
// matrix, a higher one the previous call's; a number past the last object is ignored.
TEST(RenderScene, ParentLinks) {
  TestScene s(3);
  for (int i = 0; i < 3; ++i) SetObject(*s, i, {Vertex(0, 0, 5)}, {}, uint16_t(2 + i));
  SetPositions(s.TrackOf(0), {{0, MakeVector(0, 0, 0)}, {10, MakeVector(10, 0, 0)}});
  SetPositions(s.TrackOf(2), {{0, MakeVector(0, 0, 0)}, {10, MakeVector(0, 7, 0)}});
  s.TrackOf(1).parent = 0;
  s.TrackOf(0).parent = 2;  // a higher index: its matrix from the previous call
  std::vector<uint32_t> frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  RenderScene(*s, 0, 10, frame.data());
  EXPECT_EQ(s->objects[0].workVertices[0].x, 10);
  EXPECT_EQ(s->objects[0].workVertices[0].y, 0);  // object 2 was still at 0 in the previous call
  EXPECT_EQ(s->objects[1].workVertices[0].x, 10);  // object 0 of this frame
  EXPECT_EQ(s->objects[2].workVertices[0].y, 7);
  RenderScene(*s, 0, 10, frame.data());
  EXPECT_EQ(s->objects[0].workVertices[0].y, 7);

  s.TrackOf(1).parent = 3;  // past the last object
  RenderScene(*s, 0, 10, frame.data());
  EXPECT_EQ(s->objects[1].workVertices[0].x, 0);
}

// World matrix: back into the mesh's frame, turned, scaled, moved by the
// position less the pivot.
TEST(RenderScene, ObjectMatrixChain) {
  TestScene s(1);
  SetObject(*s, 0, {Vertex(3, 0, 0)}, {}, 2);
  s->objects[0].origin = MakeVector(1, 0, 0);  // the mesh stands at x = 1
  Track& t = s.TrackOf(0);
  t.rotation.count = 1;
  t.rotation.keys[0].rotation = {static_cast<float>(std::sqrt(0.5)), 0, 0, static_cast<float>(std::sqrt(0.5))};
  SetKeys(t.channels[ChannelScaleX], {{0, 2}});
  SetKeys(t.channels[ChannelScaleY], {{0, 3}});
  SetKeys(t.channels[ChannelScaleZ], {{0, 1}});
  SetPositions(t, {{0, MakeVector(10, 20, 30)}});
  t.pivot = MakeVector(1, 1, 1);
  std::vector<uint32_t> frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  // (3,0,0) - origin = (2,0,0); a quarter turn about z as a row-vector matrix gives (0,2,0);
  // scaled (0,6,0); plus (10,20,30) - (1,1,1).
  const SceneVertex& v = s->objects[0].workVertices[0];
  EXPECT_NEAR(v.x, 9, 1e-5);
  EXPECT_NEAR(v.y, 25, 1e-5);
  EXPECT_NEAR(v.z, 29, 1e-5);
  EXPECT_EQ(v.u, 0.5f);
}

TEST(RenderScene, FrozenAfterTheLastKey) {
  TestScene s(1);
  SetObject(*s, 0, {Vertex(-2, -2, 10), Vertex(2, -2, 10), Vertex(0, 2, 10)}, {{0, 1, 2, 0}}, 2);
  SetPositions(s.TrackOf(0), {{0, MakeVector(0, 0, 0)}, {10, MakeVector(1, 1, 5)}, {20, MakeVector(2, 0, 3)}});
  std::vector<uint32_t> last = Frame(), later = Frame(), middle = Frame();
  RenderScene(*s, 0, 20, last.data());
  RenderScene(*s, 0, 60000, later.data());
  RenderScene(*s, 0, 15, middle.data());
  EXPECT_GT(Written(last), 0);
  EXPECT_EQ(last, later);
  EXPECT_NE(last, middle);
}

TEST(RenderScene, GlowPointsOnlyWhenOn) {
  TestScene s(1);
  LastGlowPoint = 100;
  for (int g = 0; g <= 100; ++g) GlowPoints[g] = MakeVector(float(g % 10) - 5, float(g / 10) - 5, 60);
  std::vector<uint32_t> frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  EXPECT_EQ(Written(frame), 0);
  s->glowOn = 1;
  RenderScene(*s, 0, 0, frame.data());
  // 101 discs, each centre at least 100 brighter.
  for (int g = 0; g <= 100; ++g) {
    const ScreenPoint p = ProjectPoint(MakeVector(-GlowPoints[g].x, -GlowPoints[g].y, 60), s->projectionScale);
    EXPECT_GE(At(frame, p.x, p.y) & 0xFF, 100u) << g;
  }
  // A point at camera depth 0 is left out; more than 101 points are never read.
  GlowPoints[0] = MakeVector(0, 0, 0);
  LastGlowPoint = 0;
  frame = Frame();
  RenderScene(*s, 0, 0, frame.data());
  EXPECT_EQ(Written(frame), 0);
  LastGlowPoint = 5000;
  RenderScene(*s, 0, 0, frame.data());
  LastGlowPoint = 100;
}

// Broken preconditions draw nothing (or leave out what cannot be drawn) and never read out of bounds.
TEST(RenderScene, WhatCannotBeDrawnIsSkipped) {
  const struct {
    const char* name;
    void (*breakIt)(TestScene&);
    bool drawn;
  } cases[] = {
      {"intact", [](TestScene&) {}, true},
      {"camera past the last", [](TestScene& s) { s->lastCamera = 0, s->cameras[0].positionTrack = 0; }, true},
      {"no position track", [](TestScene& s) { s->cameras[0].positionTrack = SceneNoTrack; }, false},
      {"target track past the last", [](TestScene& s) { s->cameras[0].targetTrack = 77; }, false},
      {"field of view 0", [](TestScene& s) { SetKeys(s->tracks[0].channels[ChannelFieldOfView], {{0, 0}}); }, false},
      {"no field of view", [](TestScene& s) { s->tracks[0].channels[ChannelFieldOfView].count = 0; }, false},
      {"empty slot", [](TestScene& s) { s->objects[0].faces[0].material = 9; }, false},
      {"texture not 256 x 256", [](TestScene& s) { SetPlainTexture(*s, 0, Red, 16); }, false},
      {"object without a track", [](TestScene& s) { s->objects[0].trackIndex = 999; }, true},
      {"channels without keys",
       [](TestScene& s) {
         s.TrackOf(0) = Track{};
         s.TrackOf(0).parent = SceneNoParent;
       },
       true},
      {"singular mesh matrix", [](TestScene& s) { s->objects[0].axes[0][0] = 0; }, true},
      {"no tracks at all",
       [](TestScene& s) {
         delete[] s->tracks;
         s->tracks = nullptr;
       },
       false},
  };
  for (const auto& c : cases) {
    TestScene s(1);
    SetObject(*s, 0, {Vertex(-2, -2, 10), Vertex(2, -2, 10), Vertex(0, 2, 10)}, {{0, 1, 2, 0}}, 2);
    c.breakIt(s);
    std::vector<uint32_t> frame = Frame();
    RenderScene(*s, 0, 0, frame.data());
    EXPECT_EQ(Written(frame) > 0, c.drawn) << c.name;
  }
  // A camera number past the last camera.
  TestScene s(1);
  SetObject(*s, 0, {Vertex(-2, -2, 10), Vertex(2, -2, 10), Vertex(0, 2, 10)}, {{0, 1, 2, 0}}, 2);
  std::vector<uint32_t> frame = Frame();
  RenderScene(*s, 1, 0, frame.data());
  EXPECT_EQ(Written(frame), 0);
  // An empty (refused) scene.
  Scene empty{};
  RenderScene(empty, 0, 0, frame.data());
  EXPECT_EQ(Written(frame), 0);
}

}  // namespace
