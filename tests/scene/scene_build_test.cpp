/*
 * Checks that 3DS data becomes the expected scene records, and that data which cannot be used
 * leaves an empty scene and a message on standard output. The usual path is that a fixture model
 * is filled in memory, Build writes it to disk and frees it, and BuiltScene reads it back and
 * holds the scene, the result and the captured output until it goes out of scope. The model is
 * gone by the time anything is compared, so expectations are literals or table values. Further
 * tests cover building from bytes in memory, the exit when there is no camera, and loading texture
 * slots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "formats/picture.h"
#include "formats/tga_writer.h"
#include "scene/scene_build.h"
#include "scene_fixture.h"
#include "support/scratch_dir.h"

namespace {

using namespace scenetest;

// Radians, the unit of RotationKeyPlan::angle.
constexpr float QuarterTurn = static_cast<float>(std::numbers::pi / 2);

// A model with one camera, ready for more objects and nodes (camera nodes 100 and 101).
Model* ModelWithCamera() {
  Model* model = StartModel(0, 100);
  // The camera goes in first, so its two nodes become tracks 0 and 1 and the first node a test
  // adds becomes track 2. It also keeps BuildScene from ending the program, as it does for a model
  // without a camera.
  AddCamera(model, "Camera01", 100, {0, 0, -50}, {0, 0, 0}, 60, 5);
  return model;
}

// Builds in the constructor and releases in the destructor, so a test that stops at a failed
// ASSERT still frees its scene.
struct BuiltScene {
  Scene scene{};
  bool ok = false;
  std::string output;
  explicit BuiltScene(const char* fileName) {
    // gtest allows one stdout capture at a time. Opening and closing it around the build lets a
    // test hold several BuiltScene objects.
    testing::internal::CaptureStdout();
    ok = BuildScene(scene, fileName);
    output = testing::internal::GetCapturedStdout();
  }
  // Runs after a refused build too, so ReleaseScene has to accept a scene with nothing in it.
  ~BuiltScene() { ReleaseScene(scene); }
};

// Uses up the model: WriteModel releases it, so the pointer must not be touched afterwards. The
// returned string is a temporary at the call sites, and its c_str() lasts just long enough for the
// BuiltScene constructor.
std::string Build(Model* model, const char* fileName = "scene.3ds") {
  WriteModel(model, fileName);
  return fileName;
}

// One offset for u and v: 1 - (the smallest of 0 and every coordinate, truncated toward zero).
TEST(BuildScene, TextureCoordinateOffset) {
  // Worked shifts: -2.5 truncates to -2, giving 1 + 2 = 3; -0.5 truncates to 0, giving 1; -1 stays
  // -1, giving 2. A smallest value of 0.3 loses to the 0 in the rule, so the shift is 1 again.
  const struct {
    const char* name;
    float u0, v0, u1, v1;
    float shift;
  } cases[] = {
      {"in 0..1", 0, 1, 0.5f, 0.25f, 1},
      {"smallest -2.5", -2.5f, 0.5f, 3, 1, 3},
      {"smallest -0.5", 0.75f, -0.5f, 0, 1, 1},
      {"smallest 0.3", 0.3f, 0.9f, 0.6f, 0.4f, 1},
      {"smallest -1", -1, 0, 0, 0, 2},
  };
  Model* model = ModelWithCamera();
  for (const auto& c : cases) {
    // The third vertex reuses u1 and v0, so the smallest coordinate of the mesh is always one of
    // the four in the table.
    AddMesh(model, c.name, {{0, 0, 0, c.u0, c.v0}, {1, 0, 0, c.u1, c.v1}, {0, 1, 0, c.u1, c.v0}}, {{0, 1, 2}});
  }
  BuiltScene built(Build(model).c_str());
  ASSERT_TRUE(built.ok) << built.output;
  // The last fields hold an index, not a count: five meshes give 4. A fatal check, because the
  // loop below indexes the objects.
  ASSERT_EQ(built.scene.lastObject, 4);
  for (int i = 0; i < 5; ++i) {
    const auto& c = cases[i];
    const SceneVertex* v = built.scene.objects[i].vertices;
    // Vertices 0 and 1 cover all four table values. For "smallest -2.5", u0 goes from -2.5 to 0.5
    // and v0 from 0.5 to 3.5: v moves by the same 3 although only u was negative.
    EXPECT_EQ(v[0].u, c.u0 + c.shift) << c.name;
    EXPECT_EQ(v[0].v, c.v0 + c.shift) << c.name;
    EXPECT_EQ(v[1].u, c.u1 + c.shift) << c.name;
    EXPECT_EQ(v[1].v, c.v1 + c.shift) << c.name;
  }
}

TEST(BuildScene, CopiesMeshesCamerasAndNodes) {
  Model* model = ModelWithCamera();
  // Faces carry a material name in the file and a number in the scene, counted from 0 in this
  // order: Stone 0, Wood 1, Glass 2.
  AddMaterial(model, "Stone");
  AddMaterial(model, "Wood");
  AddMaterial(model, "Glass");
  AddMesh(model, "A", {{1, 2, 3, 0, 0}, {4, 5, 6, 0, 0}, {7, 8, 9, 0, 0}}, {{0, 1, 2}}, "Glass");
  AddMesh(model, "B", {{1, 2, 3, 0, 0}, {4, 5, 6, 0, 0}, {7, 8, 9, 0, 0}}, {{2, 1, 0}, {0, 2, 1}}, "Wood");
  // Row 3 of the mesh matrix is its translation and becomes the object's origin. The head of the
  // list is A, the mesh added first.
  model->objectList->meshMatrix[3][0] = 10;
  model->objectList->meshMatrix[3][2] = -4;
  // B's node goes in before A's, so object order and track order differ. Matching them by position
  // instead of by name would swap the two track indices checked below.
  ModelTrack* nodeB = AddStillNode(model, "B", 0);
  nodeB->pivot[1] = 2.5f;
  // The parent reaches the scene as the 0 given here; it is not turned into B's track index, 2.
  AddStillNode(model, "A", 1, 0);
  BuiltScene built(Build(model).c_str());
  ASSERT_TRUE(built.ok) << built.output;
  const Scene& s = built.scene;

  EXPECT_EQ(s.firstFrame, 0);
  EXPECT_EQ(s.lastFrame, 100);
  EXPECT_EQ(s.lastMaterial, 2);  // only the count is kept
  ASSERT_EQ(s.lastObject, 1);
  const SceneObject& a = s.objects[0];
  EXPECT_EQ(a.lastVertex, 2);
  EXPECT_EQ(a.vertices[1].x, 4);
  EXPECT_EQ(a.vertices[1].z, 6);
  EXPECT_EQ(a.lastFace, 0);
  EXPECT_EQ(a.faces[0].material, 2);
  EXPECT_EQ(a.origin.x, 10);
  EXPECT_EQ(a.origin.z, -4);
  EXPECT_EQ(a.axes[1][1], 1);
  EXPECT_EQ(s.objects[1].lastFace, 1);
  // The second face is {2, 1, 0}'s neighbour {0, 2, 1}, so its last corner is 1: corner order is
  // kept.
  EXPECT_EQ(s.objects[1].faces[1].c, 1);
  EXPECT_EQ(s.objects[1].faces[1].material, 1);

  // Nodes in file order: the camera's two, then B and A.
  ASSERT_EQ(s.lastTrack, 3);
  EXPECT_EQ(a.trackIndex, 3);
  EXPECT_EQ(s.objects[1].trackIndex, 2);
  EXPECT_EQ(s.tracks[2].pivot.y, 2.5f);
  EXPECT_EQ(s.tracks[2].parent, SceneNoParent);
  EXPECT_EQ(s.tracks[3].parent, 0);
  EXPECT_EQ(s.tracks[2].channels[ChannelScaleZ].count, 1);
  EXPECT_EQ(s.tracks[2].channels[ChannelScaleZ].keys[0].value, 1);
  EXPECT_EQ(s.tracks[2].channels[ChannelUnused].count, 0);

  ASSERT_EQ(s.lastCamera, 0);
  EXPECT_EQ(s.cameras[0].position.z, -50);
  EXPECT_EQ(s.cameras[0].lens, 35);
  EXPECT_EQ(s.cameras[0].positionTrack, 0);
  EXPECT_EQ(s.cameras[0].targetTrack, 1);
  // Field of view and roll are keys on the camera's own node; the target node has position keys
  // only.
  EXPECT_EQ(s.tracks[0].channels[ChannelFieldOfView].keys[0].value, 60);
  EXPECT_EQ(s.tracks[0].channels[ChannelRoll].keys[0].value, 5);
  EXPECT_EQ(s.tracks[1].channels[ChannelPositionZ].count, 1);
  EXPECT_EQ(s.eye.x, 0);  // per-frame fields are left for rendering
  EXPECT_EQ(s.projectionScale, 0);
}

// The file turns each key relative to the one before; the scene holds absolute turns.
TEST(BuildScene, RotationKeysBecomeAbsolute) {
  Model* model = ModelWithCamera();
  AddMesh(model, "Box", {{0, 0, 0, 0, 0}}, {});
  ModelTrack* node = AddStillNode(model, "Box", 0);
  SetRotationKeys(model, node, {{0, QuarterTurn, 0, 1, 0}, {10, QuarterTurn, 0, 1, 0}, {20, QuarterTurn, 0, 1, 0}});
  BuiltScene built(Build(model).c_str());
  ASSERT_TRUE(built.ok) << built.output;
  const RotationChannel& r = built.scene.tracks[2].rotation;
  ASSERT_EQ(r.count, 3);
  const double expected[3] = {90, 180, 270};
  for (int i = 0; i < 3; ++i) {
    const Quaternion q = r.keys[i].rotation;
    // A turn by angle t about y has y = sin(t/2) and w = cos(t/2), so twice atan2(y, w) gives t
    // back. For 270 degrees the half angle is 135 and w is negative; the same rotation with its
    // signs flipped would read -90 and fail, so the sign of the stored quaternion matters.
    EXPECT_NEAR(2 * std::atan2(double(q.y), double(q.w)) * 180 / std::numbers::pi, expected[i], 1e-4) << i;
  }
  EXPECT_EQ(r.keys[1].frame, 10);
  // Controls are computed for channels of two keys or more.
  EXPECT_NE(r.keys[1].outControl.w, 0.0f);
}

TEST(BuildScene, TangentsOnlyForTwoKeysOrMore) {
  Model* model = ModelWithCamera();
  AddMesh(model, "Box", {{0, 0, 0, 0, 0}}, {});
  ModelTrack* node = AddStillNode(model, "Box", 0);
  // Replaces the single position key from AddStillNode. In y the step between the keys is 20,
  // which is key 0's outgoing tangent; tension 0.5 at key 1 scales its incoming one to (1 - 0.5) x
  // 20 = 10.
  SetPositionKeys(model, node, {{0, 0, 0, 0}, {10, 10, 20, 30, 0.5f, 0, 0}});
  BuiltScene built(Build(model).c_str());
  ASSERT_TRUE(built.ok) << built.output;
  const Track& t = built.scene.tracks[2];
  EXPECT_EQ(t.channels[ChannelPositionY].keys[0].tangentOut, 20);
  EXPECT_EQ(t.channels[ChannelPositionY].keys[1].tangentIn, 10);  // tension 0.5 at key 1
  EXPECT_EQ(t.channels[ChannelPositionY].keys[1].tension, 0.5f);
  EXPECT_EQ(t.channels[ChannelScaleX].keys[0].tangentOut, 0);  // a single key
  EXPECT_EQ(built.scene.tracks[0].channels[ChannelFieldOfView].keys[0].tangentIn, 0);
}

TEST(BuildScene, UnreadableFileLeavesTheSceneEmpty) {
  BuiltScene missing("missing.3ds");
  EXPECT_FALSE(missing.ok);
  // The space after \xBB is needed: without it the E would be read as another hex digit.
  EXPECT_EQ(missing.output, "\xBB ERROR! Can't open .3DS file!\n");
  EXPECT_EQ(SceneObjectCount(missing.scene), 0);
  EXPECT_EQ(SceneTrackCount(missing.scene), 0);

  // Shaped like a complete 3DS chunk header, a two-byte id and a four-byte length of 6, but with
  // an id that does not open a 3DS file.
  testsupport::WriteFileBytes("not.3ds", {0x12, 0x34, 6, 0, 0, 0});
  BuiltScene wrong("not.3ds");
  EXPECT_FALSE(wrong.ok);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(wrong.output.rfind("\xBB ERROR! ", 0), 0u) << wrong.output;
  EXPECT_EQ(SceneObjectCount(wrong.scene), 0);

  // The error was taken: the next file builds.
  Model* model = ModelWithCamera();
  AddMesh(model, "Box", {{0, 0, 0, 0, 0}}, {});
  BuiltScene good(Build(model).c_str());
  EXPECT_TRUE(good.ok) << good.output;
}

TEST(BuildScene, RefusesWhatASceneCannotHold) {
  // Each case adds to a model that already has a camera, so the refusal comes from the case
  // itself. The lambdas capture nothing, which lets them convert to plain function pointers.
  const struct {
    const char* name;
    void (*make)(Model*);
    const char* reason;
  } cases[] = {
      {"no mesh", [](Model*) {}, "it has no mesh object"},
      {"1026 vertices",
       [](Model* m) { AddMesh(m, "Big", std::vector<ModelVertex>(1026), {}); },
       "object \"Big\" has 1026 vertices, more than 1025"},
      {"32769 faces",
       [](Model* m) { AddMesh(m, "Many", {{0, 0, 0, 0, 0}}, std::vector<Triangle>(32769, Triangle{0, 0, 0})); },
       "object \"Many\" has 32769 faces, more than 32768"},
      {"257 objects",
       [](Model* m) {
         for (int i = 0; i < 257; ++i) {
           char name[16];
           std::snprintf(name, sizeof name, "O%d", i);
           AddMesh(m, name, {{0, 0, 0, 0, 0}}, {});
         }
       },
       "257 objects, more than 256"},
      {"52 keys",
       [](Model* m) {
         // Without a mesh the build would be refused for that reason first.
         AddMesh(m, "Box", {{0, 0, 0, 0, 0}}, {});
         std::vector<VectorKeyPlan> keys;
         for (uint16_t k = 0; k < 52; ++k) keys.push_back({k, 0, 0, 0});
         SetPositionKeys(m, AddNode(m, TrackKindObject, "Box", 0), keys);
       },
       "node \"Box\" has a track of 52 keys, more than 51"},
  };
  for (const auto& c : cases) {
    Model* model = ModelWithCamera();
    c.make(model);
    BuiltScene built(Build(model).c_str());
    EXPECT_FALSE(built.ok) << c.name;
    EXPECT_NE(built.output.find(std::string("cannot build a scene from \"scene.3ds\": ") + c.reason),
              std::string::npos)
        << c.name << ": " << built.output;
    EXPECT_EQ(SceneObjectCount(built.scene), 0) << c.name;
  }
  // Exactly at the limits is fine.
  Model* model = ModelWithCamera();
  // The face uses index 1024, the last of the 1025 vertices.
  AddMesh(model, "Big", std::vector<ModelVertex>(1025), {{0, 1024, 512}});
  BuiltScene built(Build(model).c_str());
  EXPECT_TRUE(built.ok) << built.output;
}

TEST(BuildScene, NoCameraEndsTheProgram) {
  Model* model = StartModel();
  AddMesh(model, "Box", {{0, 0, 0, 0, 0}}, {});
  const std::string file = Build(model);
  // The statement runs in a child process, and the pattern is matched against its stderr. If
  // BuildScene returned, "went on" would break the empty match.
  EXPECT_EXIT(
      {
        Scene scene{};
        BuildScene(scene, file.c_str());
        std::fprintf(stderr, "went on");
      },
      testing::ExitedWithCode(0), "^$");
}

// The bytes of a 3DS file in memory build the same scene as the file; bytes the
// reader refuses leave the scene empty with the reader's line.
TEST(BuildScene, FromMemoryAsFromTheFile) {
  Model* model = ModelWithCamera();
  AddMaterial(model, "Stone");
  AddMesh(model, "A", {{1, 2, 3, 0, 0}, {4, 5, 6, 1, 0}, {7, 8, 9, 0, 1}}, {{0, 1, 2}}, "Stone");
  AddStillNode(model, "A", 0);
  BuiltScene fromFile(Build(model).c_str());
  ASSERT_TRUE(fromFile.ok) << fromFile.output;
  const std::vector<uint8_t> bytes = testsupport::ReadFileBytes("scene.3ds");
  Scene fromMemory{};
  ASSERT_TRUE(BuildSceneFromMemory(fromMemory, bytes.data(), bytes.size(), "scene in memory"));
  ASSERT_EQ(SceneObjectCount(fromMemory), SceneObjectCount(fromFile.scene));
  EXPECT_EQ(fromMemory.objects[0].lastVertex, 2);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(fromMemory.objects[0].vertices[k].x, fromFile.scene.objects[0].vertices[k].x) << k;
    EXPECT_EQ(fromMemory.objects[0].vertices[k].u, fromFile.scene.objects[0].vertices[k].u) << k;
  }
  EXPECT_EQ(SceneTrackCount(fromMemory), SceneTrackCount(fromFile.scene));
  // This scene has no BuiltScene around it, so it is released by hand, and before it is passed to
  // the next build.
  ReleaseScene(fromMemory);

  const uint8_t junk[] = {0x12, 0x34, 6, 0, 0, 0};
  testing::internal::CaptureStdout();
  EXPECT_FALSE(BuildSceneFromMemory(fromMemory, junk, sizeof junk, "junk"));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("\xBB ERROR! ", 0), 0u);
  EXPECT_EQ(SceneObjectCount(fromMemory), 0);
}

TEST(LoadSceneTexture, FillsAndReplacesASlot) {
  Picture picture = MakePicture(256, 128);
  picture.pixels[0] = 0x00123456;
  WriteTga("a.tga", picture);
  // Freed before the variable is reused, or the first pixel array would be lost.
  FreePicture(&picture);
  picture = MakePicture(2, 3);
  // The last of the 2 x 3 pixels, so the whole picture has to arrive.
  picture.pixels[5] = 0x00ABCDEF;
  WriteTga("b.tga", picture);
  FreePicture(&picture);

  Scene scene{};
  LoadSceneTexture(scene, "a.tga", 7);
  EXPECT_EQ(scene.textureSlots[7].width, 256);
  EXPECT_EQ(scene.textureSlots[7].height, 128);
  EXPECT_EQ(scene.textureSlots[7].pixels[0], 0x00123456u);
  LoadSceneTexture(scene, "b.tga", 7);  // the first picture is released
  EXPECT_EQ(scene.textureSlots[7].width, 2);
  EXPECT_EQ(scene.textureSlots[7].pixels[5], 0x00ABCDEFu);
  EXPECT_EQ(scene.textureSlots[6].pixels, nullptr);
  ReleaseScene(scene);
  EXPECT_EQ(scene.textureSlots[7].pixels, nullptr);
}

}  // namespace
